<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="ja">
<context>
    <name>Album</name>
    <message>
        <source>写真</source>
        <translation>Photo</translation>
    </message>
    <message>
        <source>アルバムを開く</source>
        <translation>Open album</translation>
    </message>
    <message>
        <source>アルバムフォルダが未設定です。
設定しますか？</source>
        <translation>No album folder is set.
Set one now?</translation>
    </message>
    <message>
        <source>写真を作れませんでした。
%1</source>
        <translation>The photo could not be made.
%1</translation>
    </message>
    <message>
        <source>写真を保存できませんでした。
%1

アルバムフォルダ: %2
設定でアルバムフォルダを確かめてください。</source>
        <translation>The photo could not be saved.
%1

Album folder: %2
Please check the album folder in Settings.</translation>
    </message>
    <message>
        <source>写真を保存しました。
%1</source>
        <translation>The photo was saved.
%1</translation>
    </message>
    <message>
        <source>アルバムフォルダを開けませんでした。
%1

アルバムフォルダ: %2
設定でアルバムフォルダを確かめてください。</source>
        <translation>The album folder could not be opened.
%1

Album folder: %2
Please check the album folder in Settings.</translation>
    </message>
    <message>
        <source>アルバムフォルダを開けませんでした。
次のフォルダをファイルマネージャーで開いてください。

%1</source>
        <translation>The album folder could not be opened.
Please open this folder in a file manager:

%1</translation>
    </message>
</context>
<context>
    <name>Caution</name>
    <message>
        <source>PCにカメラを接続し、？ボタンの設定メニューから</source>
        <translation>Connect a camera to the PC, then choose it</translation>
    </message>
    <message>
        <source>使用するカメラを選択してください</source>
        <translation>in Settings, in the ? button&apos;s menu</translation>
    </message>
    <message>
        <source>起動するときに指定した動画ファイルを確認してください</source>
        <translation>Check the video file named at start-up</translation>
    </message>
    <message>
        <source>映像を準備しています</source>
        <translation>Getting the picture ready</translation>
    </message>
    <message>
        <source>動画ファイルが見つかりません</source>
        <translation>The video file was not found</translation>
    </message>
    <message>
        <source>動画ファイルを開けません</source>
        <translation>The video file cannot be opened</translation>
    </message>
    <message>
        <source>動画ファイルに映像がありません</source>
        <translation>The video file has no picture</translation>
    </message>
    <message>
        <source>カメラが他のプログラムで使用中です</source>
        <translation>Another program is using the camera</translation>
    </message>
    <message>
        <source>カメラを使用する権限がありません</source>
        <translation>No permission to use the camera</translation>
    </message>
    <message>
        <source>カメラの接続が切れました</source>
        <translation>The camera was disconnected</translation>
    </message>
    <message>
        <source>カメラが接続されていません</source>
        <translation>No camera is connected</translation>
    </message>
</context>
<context>
    <name>Clock</name>
    <message>
        <source>%1年%2月%3日 %4時%5分%6秒</source>
        <translation>%1-%2-%3 %4:%5:%6</translation>
    </message>
</context>
<context>
    <name>Diary</name>
    <message>
        <source>日記のファイルが壊れていたため、新しい日記を始めました。
壊れたファイルは「diary.sqlite.bad」として残してあります。</source>
        <translation>The diary file was damaged, so a new diary has been started.
The damaged file was kept as &quot;diary.sqlite.bad&quot;.</translation>
    </message>
    <message>
        <source>日記を書き込めませんでした。
ディスクの空き容量と、ぷものファイルがあるフォルダーを確認してください。
ぷもはこのまま元気に暮らせますが、書き込めるようになるまで日記は付きません。</source>
        <translation>The diary could not be written.
Please check the free disk space and the folder that holds Pumo&apos;s files.
Pumo lives on happily, but no diary is kept until it can be written again.</translation>
    </message>
    <message>
        <source>日記</source>
        <translation>Diary</translation>
    </message>
</context>
<context>
    <name>Examination</name>
    <message>
        <source>病気の値が80%を超えると、病気になります。
病気の状態が続くと、体重が急速に減少します。
病気を治すには、良い健康状態を保つことが大切です。
また、ぷもはデリケートな生き物であるため、
寂しさ、怒り、幸せ度といった精神状態の影響も大きいようです。
これらの事に気をつけていれば、病気は数日で自然治癒するはずですす。</source>
        <translation>When sickness goes above 80%, Pumo falls sick.
While it stays sick, its weight drops quickly.
To cure the sickness, it is important to keep Pumo in good health.
Pumo is also a delicate creature, so its state of mind
(loneliness, anger, happiness) seems to matter a great deal too.
If you take care of these things, the sickness should heal by itself within a few days.</translation>
    </message>
    <message>
        <source>健康状態が良くないまま放置しておくと、病気にかかりやすくなります。
健康状態を良くするには、野菜、牛乳など体に良い食事を与えます。
水分は50%前後に保つようにするとよいでしょう。</source>
        <translation>If its health is left poor, Pumo falls sick more easily.
To improve its health, give it food that is good for the body,
such as Vegetables and Milk.
It also helps to keep moisture at around 50%.</translation>
    </message>
    <message>
        <source>ぷもの幸せ度は、人に遊んでもらえると上がるようです。
ただし、ぷもはデリケートな生き物であるため、
どうしたら幸せになれるのかは一概には言えないようです。</source>
        <translation>Pumo&apos;s happiness seems to rise when people play with it.
But Pumo is a delicate creature,
so there seems to be no single way to make it happy.</translation>
    </message>
    <message>
        <source>ぷもはあまり乱暴に触られると、怒ってしまうようです。
下から優しく撫でてあげることで、ぷもの怒りは収まります。</source>
        <translation>Pumo seems to get angry when it is touched too roughly.
Stroking it gently from below calms its anger.</translation>
    </message>
    <message>
        <source>ぷもに寂しい思いをさせないためには、まずはこまめな世話が大切です。
少し遊んでやることで、ぷもはすぐに元気を取り戻します。</source>
        <translation>To keep Pumo from feeling lonely, frequent care matters most.
Playing with it a little soon brings back its good spirits.</translation>
    </message>
    <message>
        <source>ぷもはハエが多すぎると、ストレスで怒ってしまうようです。
ハエは臭いが強いほどたかりやすいようです。
ぷもを触っていると、時々ハエが減ることがあるようです。</source>
        <translation>Too many flies seem to stress Pumo and make it angry.
The stronger the smell, the more flies it seems to draw.
Touching Pumo sometimes seems to make a few flies go away.</translation>
    </message>
    <message>
        <source>ぷもはハエが少なすぎると、寂しく感じてしまうようです。
ハエは臭いが強いほどたかりやすいようです。</source>
        <translation>Too few flies seem to make Pumo feel lonely.
The stronger the smell, the more flies it seems to draw.</translation>
    </message>
    <message>
        <source>臭いが強いと、ハエがたかりやすくなります。
水分や怒りが大きいと、臭いがつきやすくなるようです。
臭いを和らげるには、果物や魚、特に牛乳を与えます。</source>
        <translation>A strong smell draws flies more easily.
High moisture or anger seems to make the smell build up more easily.
To soften the smell, give it Fruit or Fish, and above all Milk.</translation>
    </message>
    <message>
        <source>臭いが弱いと、ハエがたかりにくくなります。
臭いを強くするには、肉や麺、特にお菓子を与えます。</source>
        <translation>A weak smell draws fewer flies.
To make the smell stronger, give it Meat or Noodles, and above all Sweets.</translation>
    </message>
    <message>
        <source>健康のためには水分は50％前後が良いとされています。
水分を下げるには、魚や肉、特にお菓子を与えます。</source>
        <translation>For good health, moisture of around 50% is said to be best.
To lower the moisture, give it Fish or Meat, and above all Sweets.</translation>
    </message>
    <message>
        <source>健康のためには水分は50％前後が良いとされています。
水分を上げるには、麺や果物、特に牛乳を与えます。</source>
        <translation>For good health, moisture of around 50% is said to be best.
To raise the moisture, give it Noodles or Fruit, and above all Milk.</translation>
    </message>
    <message>
        <source>%1の体を1g採取し、精密な検査を行います。
検査を行うことにより、細かい体調を知ることができます。
検査を行いますか？</source>
        <translation>A 1 g sample will be taken from %1&apos;s body for a thorough examination.
The examination shows the details of its condition.
Go ahead with the examination?</translation>
    </message>
    <message>
        <source>寂しさ	%1%</source>
        <translation>Loneliness	%1%</translation>
    </message>
    <message>
        <source>怒り	%1%</source>
        <translation>Anger	%1%</translation>
    </message>
    <message>
        <source>幸せ度	%1%</source>
        <translation>Happiness	%1%</translation>
    </message>
    <message>
        <source>健康	%1%</source>
        <translation>Health	%1%</translation>
    </message>
    <message>
        <source>病気	%1%</source>
        <translation>Sickness	%1%</translation>
    </message>
    <message>
        <source>臭い	%1%</source>
        <translation>Smell	%1%</translation>
    </message>
    <message>
        <source>水分	%1%</source>
        <translation>Moisture	%1%</translation>
    </message>
    <message>
        <source>ハエ	%1匹</source>
        <translation>Flies	%1</translation>
    </message>
    <message>
        <source>検査</source>
        <translation>Examination</translation>
    </message>
    <message>
        <source>アドバイス:</source>
        <translation>Advice:</translation>
    </message>
    <message>
        <source>アドバイスは特にありません。</source>
        <translation>No particular advice.</translation>
    </message>
</context>
<context>
    <name>Feeding</name>
    <message>
        <source>食事</source>
        <translation>Meal</translation>
    </message>
    <message>
        <source>これ以上食べられないようです</source>
        <translation>It seems unable to eat any more.</translation>
    </message>
    <message>
        <source>「%1」を与えました</source>
        <translation>You gave it “%1”.</translation>
    </message>
</context>
<context>
    <name>Food</name>
    <message>
        <source>ご飯</source>
        <translation>Rice</translation>
    </message>
    <message>
        <source>麺</source>
        <translation>Noodles</translation>
    </message>
    <message>
        <source>肉</source>
        <translation>Meat</translation>
    </message>
    <message>
        <source>魚</source>
        <translation>Fish</translation>
    </message>
    <message>
        <source>野菜</source>
        <translation>Vegetables</translation>
    </message>
    <message>
        <source>果物</source>
        <translation>Fruit</translation>
    </message>
    <message>
        <source>お菓子</source>
        <translation>Sweets</translation>
    </message>
    <message>
        <source>牛乳</source>
        <translation>Milk</translation>
    </message>
</context>
<context>
    <name>Game</name>
    <message>
        <source>ヘルプを開けませんでした。
次のファイルをブラウザーで開いてください。

%1</source>
        <translation>The help could not be opened.
Please open this file in a web browser:

%1</translation>
    </message>
    <message>
        <source>ヘルプ</source>
        <translation>Help</translation>
    </message>
</context>
<context>
    <name>Observation</name>
    <message>
        <source>%1は踊り狂っています。</source>
        <translation>%1 is dancing wildly.</translation>
    </message>
    <message>
        <source>%1は踊っています。</source>
        <translation>%1 is dancing.</translation>
    </message>
    <message>
        <source>%1はおなかがすいているようです。</source>
        <translation>%1 seems to be hungry.</translation>
    </message>
    <message>
        <source>%1は病気です。</source>
        <translation>%1 is sick.</translation>
    </message>
    <message>
        <source>%1は熱があるようです。</source>
        <translation>%1 seems to have a fever.</translation>
    </message>
    <message>
        <source>%1は健康状態があまりよくないようです。</source>
        <translation>%1 does not seem to be in very good health.</translation>
    </message>
    <message>
        <source>%1はふやけているようです。</source>
        <translation>%1 seems to be soggy.</translation>
    </message>
    <message>
        <source>%1は乾燥しているようです。</source>
        <translation>%1 seems to be dried out.</translation>
    </message>
    <message>
        <source>%1は臭っているようです。</source>
        <translation>%1 seems to smell.</translation>
    </message>
    <message>
        <source>%1は泣いています。</source>
        <translation>%1 is crying.</translation>
    </message>
    <message>
        <source>%1は落ち込んでいるようです。</source>
        <translation>%1 seems to be feeling down.</translation>
    </message>
    <message>
        <source>%1は激怒しています。</source>
        <translation>%1 is furious.</translation>
    </message>
    <message>
        <source>%1は怒っているようです。</source>
        <translation>%1 seems to be angry.</translation>
    </message>
    <message>
        <source>%1は寂しいようです。</source>
        <translation>%1 seems to be lonely.</translation>
    </message>
    <message>
        <source>%1はご機嫌です。</source>
        <translation>%1 is in high spirits.</translation>
    </message>
    <message>
        <source>%1は元気です。</source>
        <translation>%1 is doing well.</translation>
    </message>
    <message>
        <source>名前	%1</source>
        <translation>Name	%1</translation>
    </message>
    <message>
        <source>誕生日	%1年%2月%3日</source>
        <translation>Birthday	%1/%2/%3</translation>
    </message>
    <message>
        <source>体重	%1g</source>
        <translation>Weight	%1 g</translation>
    </message>
    <message>
        <source>ハエ	%1匹</source>
        <translation>Flies	%1</translation>
    </message>
    <message>
        <source>水分	%1%</source>
        <translation>Moisture	%1%</translation>
    </message>
    <message>
        <source>臭い	%1%</source>
        <translation>Smell	%1%</translation>
    </message>
    <message>
        <source>観察</source>
        <translation>Observation</translation>
    </message>
</context>
<context>
    <name>Pet</name>
    <message>
        <source>ぷも</source>
        <translation>Pumo</translation>
    </message>
</context>
<context>
    <name>SaveFile</name>
    <message>
        <source>ぷものセーブファイルが途中までしかなく、読み込めませんでした。
%1

ファイルの中身は次の名前で残しました。
%2

新しいぷもを作ります。</source>
        <translation>The Pumo save file stops partway and could not be read.
%1

Its contents were kept under this name:
%2

A new Pumo will be made.</translation>
    </message>
    <message>
        <source>ぷもを保存できませんでした。
%1
%2</source>
        <translation>Pumo could not be saved.
%1
%2</translation>
    </message>
    <message>
        <source>セーブファイル</source>
        <translation>Save File</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
</context>
<context>
    <name>Start</name>
    <message>
        <source>ぷも</source>
        <translation>Pumo</translation>
    </message>
    <message>
        <source>ぷもはすでに起動しています。</source>
        <translation>Pumo is already running.</translation>
    </message>
    <message>
        <source>セーブファイル</source>
        <translation>Save file</translation>
    </message>
    <message>
        <source>ぷものセーブファイルを読み込めませんでした。
ファイルはそのままにして終了します。

%1</source>
        <translation>Pumo&apos;s save file could not be read.
The game closes and leaves the file as it is.

%1</translation>
    </message>
</context>
<context>
    <name>Title</name>
    <message>
        <source>ぷも育成シュミレーション AR (Version 4.01.005)</source>
        <translation>Pumo Raising Simulation AR (Version 4.01.005)</translation>
    </message>
</context>
<context>
    <name>WriteFailure</name>
    <message>
        <source>フォルダが見つかりません。</source>
        <translation>The folder cannot be found.</translation>
    </message>
    <message>
        <source>フォルダではなくファイルです。</source>
        <translation>It is a file, not a folder.</translation>
    </message>
    <message>
        <source>フォルダに書き込む権限がありません。</source>
        <translation>There is no permission to write to the folder.</translation>
    </message>
    <message>
        <source>読み取り専用の場所です。</source>
        <translation>The location is read-only.</translation>
    </message>
    <message>
        <source>ディスクの空き容量が足りません。</source>
        <translation>There is not enough free disk space.</translation>
    </message>
    <message>
        <source>フォルダの名前が長すぎます。</source>
        <translation>The folder&apos;s name is too long.</translation>
    </message>
    <message>
        <source>ディスクの読み書きでエラーが起きました。</source>
        <translation>An error occurred while reading or writing the disk.</translation>
    </message>
    <message>
        <source>書き込めませんでした（%1）。</source>
        <translation>Could not write (%1).</translation>
    </message>
</context>
<context>
    <name>pumo::AboutDialog</name>
    <message>
        <source>ぷ</source>
        <translation>P</translation>
    </message>
    <message>
        <source>バージョン情報</source>
        <translation>About</translation>
    </message>
</context>
<context>
    <name>pumo::DiaryTicks</name>
    <message>
        <source>M/d</source>
        <extracomment>A day on the diary&apos;s time axis, as a QDate format (&quot;12/17&quot;)</extracomment>
        <translation>MMM d</translation>
    </message>
    <message>
        <source>yyyy/M</source>
        <extracomment>A month on the diary&apos;s time axis, as a QDate format (&quot;2026/12&quot;)</extracomment>
        <translation>MMM yyyy</translation>
    </message>
    <message>
        <source>yyyy/MM/dd HH:mm</source>
        <extracomment>The time of the diary&apos;s readout, as a QDateTime format (&quot;2026/12/17 14:00&quot;)</extracomment>
        <translation>MMM d, yyyy HH:mm</translation>
    </message>
</context>
<context>
    <name>pumo::DiaryWindow</name>
    <message>
        <source>体重 (g)</source>
        <translation>Weight (g)</translation>
    </message>
    <message>
        <source>幸せ度</source>
        <translation>Happiness</translation>
    </message>
    <message>
        <source>健康</source>
        <translation>Health</translation>
    </message>
    <message>
        <source>満腹度</source>
        <translation>Fullness</translation>
    </message>
    <message>
        <source>寂しさ</source>
        <translation>Loneliness</translation>
    </message>
    <message>
        <source>食事</source>
        <translation>Meal</translation>
    </message>
    <message>
        <source>なでた</source>
        <translation>Stroked</translation>
    </message>
    <message>
        <source>乱暴にさわった</source>
        <translation>Handled roughly</translation>
    </message>
    <message>
        <source>声を教えた</source>
        <translation>Taught a word</translation>
    </message>
    <message>
        <source>声に答えた</source>
        <translation>Answered a word</translation>
    </message>
    <message>
        <source>写真</source>
        <translation>Photo</translation>
    </message>
    <message>
        <source>誕生</source>
        <translation>Born</translation>
    </message>
    <message>
        <source>日記</source>
        <translation>Diary</translation>
    </message>
    <message>
        <source>期間:</source>
        <translation>Range:</translation>
    </message>
    <message>
        <source>1日</source>
        <translation>1 day</translation>
    </message>
    <message>
        <source>1週間</source>
        <translation>1 week</translation>
    </message>
    <message>
        <source>1か月</source>
        <translation>1 month</translation>
    </message>
    <message>
        <source>全期間</source>
        <translation>All time</translation>
    </message>
    <message>
        <source>画像として保存(&amp;S)...</source>
        <translation>&amp;Save as image...</translation>
    </message>
    <message>
        <source>CSVに書き出す(&amp;E)...</source>
        <translation>&amp;Export to CSV...</translation>
    </message>
    <message>
        <source>日記を読み込めませんでした。
%1</source>
        <translation>The diary could not be read.
%1</translation>
    </message>
    <message>
        <source>この期間の日記はまだありません。
「全期間」を選ぶと、これまでの日記が見られます。</source>
        <translation>The diary has nothing for this range yet.
Choose &quot;All time&quot; to see the whole diary so far.</translation>
    </message>
    <message>
        <source>日記はまだ白紙です。
一緒に過ごした時間が、1時間ごとにここへ書き込まれていきます。</source>
        <translation>The diary is still blank.
The time you spend together is written in here, hour by hour.</translation>
    </message>
    <message>
        <source>日記を画像として保存</source>
        <translation>Save the diary as an image</translation>
    </message>
    <message>
        <source>PNG 画像 (*.png)</source>
        <translation>PNG image (*.png)</translation>
    </message>
    <message>
        <source>画像を保存できませんでした。
%1</source>
        <translation>The image could not be saved.
%1</translation>
    </message>
    <message>
        <source>日記をCSVに書き出す</source>
        <translation>Export the diary to CSV</translation>
    </message>
    <message>
        <source>CSV ファイル (*.csv)</source>
        <translation>CSV file (*.csv)</translation>
    </message>
    <message>
        <source>CSVファイルに書き出せませんでした。
%1</source>
        <translation>The CSV file could not be written.
%1</translation>
    </message>
</context>
<context>
    <name>pumo::MainWindow</name>
    <message>
        <source>観察 (Space)</source>
        <translation>Observe (Space)</translation>
    </message>
    <message>
        <source>検査</source>
        <translation>Examine</translation>
    </message>
    <message>
        <source>写真 (Enter)</source>
        <translation>Photo (Enter)</translation>
    </message>
    <message>
        <source>ヘルプ、設定</source>
        <translation>Help, Settings</translation>
    </message>
    <message>
        <source>ヘルプ(&amp;H)</source>
        <translation>&amp;Help</translation>
    </message>
    <message>
        <source>設定(&amp;C)...</source>
        <translation>&amp;Settings...</translation>
    </message>
    <message>
        <source>アルバムを開く(&amp;O)</source>
        <translation>&amp;Open album</translation>
    </message>
    <message>
        <source>日記(&amp;D)...</source>
        <translation>&amp;Diary...</translation>
    </message>
    <message>
        <source>バージョン情報(&amp;A)...</source>
        <translation>&amp;About...</translation>
    </message>
</context>
<context>
    <name>pumo::NameDialog</name>
    <message>
        <source>「%1」は名前に使えません</source>
        <translation>&quot;%1&quot; cannot be used in a name</translation>
    </message>
    <message>
        <source>名前は全角8字・半角16字まで</source>
        <translation>A name has at most 16 letters</translation>
    </message>
    <message>
        <source>名前の入力</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>ぷもの名前を決めてください</source>
        <translation>Choose a name for your Pumo</translation>
    </message>
</context>
<context>
    <name>pumo::SettingsDialog</name>
    <message>
        <source>ビデオ入力が見つかりません</source>
        <translation>No video input found</translation>
    </message>
    <message>
        <source>設定</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>画面表示</source>
        <translation>Display</translation>
    </message>
    <message>
        <source>画面サイズ:</source>
        <translation>Screen size:</translation>
    </message>
    <message>
        <source>時計を表示</source>
        <translation>Show clock</translation>
    </message>
    <message>
        <source>カメラ接続の警告を表示しない</source>
        <translation>Don&apos;t warn about the camera</translation>
    </message>
    <message>
        <source>ビデオ設定</source>
        <translation>Video</translation>
    </message>
    <message>
        <source>ビデオ入力:</source>
        <translation>Video input:</translation>
    </message>
    <message>
        <source>ビデオ入力を使わない</source>
        <translation>Don&apos;t use video input</translation>
    </message>
    <message>
        <source>音声設定</source>
        <translation>Sound</translation>
    </message>
    <message>
        <source>音声入力レベル:</source>
        <translation>Sound input level:</translation>
    </message>
    <message>
        <source>発話時の入力レベルが▲を越えるようにマイクの音量を調節してください</source>
        <translation>Set the microphone&apos;s volume so that your voice goes past ▲</translation>
    </message>
    <message>
        <source>ボリュームコントロールを開く</source>
        <translation>Open volume control</translation>
    </message>
    <message>
        <source>サウンドの設定を開く</source>
        <translation>Open sound settings</translation>
    </message>
    <message>
        <source>アルバム設定</source>
        <translation>Album</translation>
    </message>
    <message>
        <source>アルバムの場所:</source>
        <translation>Album location:</translation>
    </message>
    <message>
        <source>キャンセル</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>設定を保存できませんでした。
変更はこのまま使いますが、次に起動したときには元に戻ります。

%1</source>
        <translation>The settings could not be saved.
The changes stay in use now, but the next start goes back to the old ones.

%1</translation>
    </message>
    <message>
        <source>開くプログラムが見つかりません。
Debian のパッケージ「%1」をインストールしてください（sudo apt install %1）。</source>
        <translation>No program to open was found.
Please install the Debian package &quot;%1&quot; (sudo apt install %1).</translation>
    </message>
    <message>
        <source>「%1」を起動できませんでした。</source>
        <translation>&quot;%1&quot; could not be started.</translation>
    </message>
    <message>
        <source>アルバムの場所</source>
        <translation>Album location</translation>
    </message>
</context>
</TS>
