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
    <message>
        <source>ぷも</source>
        <translation>Pumo</translation>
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
