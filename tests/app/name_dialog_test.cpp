// The name dialog of a new pet: default selected, limited in Shift-JIS bytes, never empty.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <QTimer>

#include "dialogs/foname.h"
#include "pet/sjis.h"

namespace pumo {
namespace {

// Runs the dialog modally and lets `act` type into it once it shows.
QString RunDialog(const std::function<void(TFo_Name&)>& act) {
  TFo_Name dialog;
  QTimer::singleShot(0, &dialog, [&] { act(dialog); });
  dialog.exec();
  return dialog.PetName;
}

TEST(NameDialog, TypingRightAwayReplacesTheDefaultName) {
  const QString name = RunDialog([](TFo_Name& d) {
    EXPECT_EQ(d.Ed_Name->selectedText(), QString::fromUtf8("ぷも"));
    QTest::keyClicks(d.Ed_Name, "Tama");
    QTest::keyClick(d.Ed_Name, Qt::Key_Return);
  });
  EXPECT_EQ(name, "Tama");
}

TEST(NameDialog, AnEmptiedBoxGivesTheDefaultName) {
  const QString name = RunDialog([](TFo_Name& d) {
    QTest::keyClick(d.Ed_Name, Qt::Key_Backspace);
    EXPECT_TRUE(d.Ed_Name->text().isEmpty());
    d.Bu_OK->click();
  });
  EXPECT_EQ(name, QString::fromUtf8("ぷも"));
}

TEST(NameDialog, ClosingTheWindowKeepsTheTypedName) {
  const QString name = RunDialog([](TFo_Name& d) {
    QTest::keyClicks(d.Ed_Name, "Pochi");
    d.close();
  });
  EXPECT_EQ(name, "Pochi");
}

TEST(NameDialog, TheLimitIsSixteenShiftJisBytes) {
  struct Case {
    const char* typed;
    const char* kept;
  };
  const Case cases[] = {
      {"abcdefghijklmnopqrst", "abcdefghijklmnop"},      // 16 single-byte characters
      {"あいうえおかきくけこ", "あいうえおかきく"},      // 8 double-byte characters
      {"aあいうえおかきくけ", "aあいうえおかき"},        // 15 bytes: one more would be 17
      {"ｱｲｳｴｵｶｷｸｹｺｻｼｽｾｿﾀﾁ", "ｱｲｳｴｵｶｷｸｹｺｻｼｽｾｿﾀ"},  // half-width kana: one byte each
      {"ab😀cd", "abcd"},                                // no Shift-JIS form: refused
  };
  for (const Case& c : cases) {
    const QString name = RunDialog([&](TFo_Name& d) {
      QTest::keyClick(d.Ed_Name, Qt::Key_Backspace);
      // Type one character at a time, as a player (or an input method) would.
      const QString all = QString::fromUtf8(c.typed);
      for (int i = 0; i < all.size(); ++i) {
        const int n = all.at(i).isHighSurrogate() ? 2 : 1;
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, all.mid(i, n));
        QApplication::sendEvent(d.Ed_Name, &press);
        i += n - 1;
      }
      d.Bu_OK->click();
    });
    EXPECT_EQ(name, QString::fromUtf8(c.kept)) << c.typed;
    EXPECT_LE(Cp932Length(name.toStdString()), 16);
  }
}

TEST(NameDialog, APastedNameIsCutToTheLimit) {
  const QString name = RunDialog([](TFo_Name& d) {
    d.Ed_Name->selectAll();
    d.Ed_Name->insert(QString::fromUtf8("ぷもぷもぷもぷもぷも"));  // as a paste does
    // insert() does not emit textEdited; a real paste does, through the same handler.
    emit d.Ed_Name->textEdited(d.Ed_Name->text());
    d.Bu_OK->click();
  });
  EXPECT_EQ(name, QString::fromUtf8("ぷもぷもぷもぷも"));
}

}  // namespace
}  // namespace pumo
