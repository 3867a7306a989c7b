// The name dialog of a new pet: default selected, limited in Shift-JIS bytes, never empty;
// what it refuses or cuts it says so on a hint line; Escape is no way out.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <QTimer>
#include <string>
#include <vector>

#include "pet/sjis.h"
#include "ui/name_dialog.h"

namespace pumo {
namespace {

// Runs the dialog modally and lets `act` type into it once it shows.
QString RunDialog(const std::function<void(NameDialog&)>& act) {
  NameDialog dialog;
  QTimer::singleShot(0, &dialog, [&] { act(dialog); });
  dialog.exec();
  return dialog.petName;
}

// Types one character at a time, as a player (or an input method) would.
void Type(QLineEdit* edit, const QString& text) {
  for (int i = 0; i < text.size(); ++i) {
    const int n = text.at(i).isHighSurrogate() ? 2 : 1;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text.mid(i, n));
    QApplication::sendEvent(edit, &press);
    i += n - 1;
  }
}

TEST(NameDialog, TypingRightAwayReplacesTheDefaultName) {
  const QString name = RunDialog([](NameDialog& d) {
    EXPECT_EQ(d.nameEdit->selectedText(), QString::fromUtf8("ぷも"));
    QTest::keyClicks(d.nameEdit, "Tama");
    QTest::keyClick(d.nameEdit, Qt::Key_Return);
  });
  EXPECT_EQ(name, "Tama");
}

TEST(NameDialog, AnEmptiedBoxGivesTheDefaultName) {
  const QString name = RunDialog([](NameDialog& d) {
    QTest::keyClick(d.nameEdit, Qt::Key_Backspace);
    EXPECT_TRUE(d.nameEdit->text().isEmpty());
    d.okButton->click();
  });
  EXPECT_EQ(name, QString::fromUtf8("ぷも"));
}

TEST(NameDialog, ClosingTheWindowKeepsTheTypedName) {
  const QString name = RunDialog([](NameDialog& d) {
    QTest::keyClicks(d.nameEdit, "Pochi");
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
      {"abcdefghijklmnopqrst", "abcdefghijklmnop"},  // 16 single-byte characters
      {"あいうえおかきくけこ", "あいうえおかきく"},  // 8 double-byte characters
      {"aあいうえおかきくけ", "aあいうえおかき"},    // 15 bytes: one more would be 17
      {"ｱｲｳｴｵｶｷｸｹｺｻｼｽｾｿﾀﾁ", "ｱｲｳｴｵｶｷｸｹｺｻｼｽｾｿﾀ"},     // half-width kana: one byte each
      {"ab😀cd", "abcd"},                             // no Shift-JIS form: refused
  };
  for (const Case& c : cases) {
    const QString name = RunDialog([&](NameDialog& d) {
      QTest::keyClick(d.nameEdit, Qt::Key_Backspace);
      Type(d.nameEdit, QString::fromUtf8(c.typed));
      d.okButton->click();
    });
    EXPECT_EQ(name, QString::fromUtf8(c.kept)) << c.typed;
    EXPECT_LE(Cp932Length(name.toStdString()), 16);
  }
}

TEST(NameDialog, APastedNameIsCutToTheLimit) {
  const QString name = RunDialog([](NameDialog& d) {
    d.nameEdit->selectAll();
    d.nameEdit->insert(QString::fromUtf8("ぷもぷもぷもぷもぷも"));  // as a paste does
    // insert() does not emit textEdited; a real paste does, through the same handler.
    emit d.nameEdit->textEdited(d.nameEdit->text());
    d.okButton->click();
  });
  EXPECT_EQ(name, QString::fromUtf8("ぷもぷもぷもぷも"));
}

TEST(NameDialog, SurrogatesWithoutTheirPartnersAreRefused) {
  // Found by fuzzing: each half of a pair was kept on its own (it converts as "?"), so with a
  // refused character between them gone the halves met as an emoji, which no Shift-JIS name
  // can hold, and the pet was silently named "ぷも" instead.
  const QChar high(0xD83D), low(0xDE00);
  struct Case {
    const char* name;
    QString typed;
    QString kept;
    QString refused;
  };
  const Case cases[] = {
      {"halves around a refused character",
       QString("a") + high + QString::fromUtf8("é") + low + "b", "ab", QString(high)},
      {"a lone low half first", QString(low) + "ab", "ab", QString(low)},
      {"a lone high half last", QString("ab") + high, "ab", QString(high)},
      {"a whole pair", QString("a") + high + low + "b", "ab", QString(high) + low},
  };
  for (const Case& c : cases) {
    const FittedName fitted =
        FitPetName(c.typed, c.typed.size(), "ぷも", NameDialog::kMaxNameBytes);
    EXPECT_EQ(fitted.text, c.kept) << c.name;
    EXPECT_EQ(fitted.refused, c.refused) << c.name;
    EXPECT_EQ(fitted.cursor, c.kept.size()) << c.name;
    EXPECT_EQ(Cp932Length(fitted.text.toStdString()), c.kept.size()) << c.name;
  }
}

TEST(NameDialog, EscapeIsNoWayOut) {
  // Without a Cancel button Escape must not close the form, whichever control has the focus.
  const QString name = RunDialog([](NameDialog& d) {
    QTest::keyClicks(d.nameEdit, "Tama");
    for (QWidget* target : {static_cast<QWidget*>(d.nameEdit), static_cast<QWidget*>(d.okButton)}) {
      target->setFocus();
      QTest::keyClick(target, Qt::Key_Escape);
      EXPECT_TRUE(d.isVisible()) << "Escape on " << target->metaObject()->className();
    }
    EXPECT_EQ(d.nameEdit->text(), "Tama");
    EXPECT_TRUE(d.petName.isEmpty()) << "no name is chosen before the dialog closes";
    d.okButton->click();
  });
  EXPECT_EQ(name, "Tama");
}

constexpr const char* kOverflow = "名前は全角8字・半角16字まで";
constexpr const char* kBackspace = "<Backspace>";

struct HintCase {
  const char* name;
  std::vector<const char*> edits;  // typed one after the other; "\b" is a Backspace
  const char* kept;
  const char* hint;  // empty: no hint shows
};

std::ostream& operator<<(std::ostream& out, const HintCase& c) { return out << c.name; }

class NameHint : public ::testing::TestWithParam<HintCase> {};

TEST_P(NameHint, SaysWhyTheTextIsNotAsTyped) {
  const HintCase& c = GetParam();
  NameDialog d;
  d.show();
  QTest::keyClick(d.nameEdit, Qt::Key_Backspace);  // clears the selected default name
  for (const char* edit : c.edits) {
    if (std::string(edit) == kBackspace) {
      QTest::keyClick(d.nameEdit, Qt::Key_Backspace);
    } else {
      Type(d.nameEdit, QString::fromUtf8(edit));
    }
  }
  EXPECT_EQ(d.nameEdit->text(), QString::fromUtf8(c.kept));
  const QString hint = QString::fromUtf8(c.hint);
  if (hint.isEmpty()) {
    EXPECT_FALSE(d.hintLabel->isVisible()) << d.hintLabel->text().toStdString();
    // Without a hint the dialog has its designed size and layout.
    EXPECT_EQ(d.size(), QSize(197, 95));
    EXPECT_EQ(d.okButton->geometry(), QRect(103, 56, 87, 29));
  } else {
    ASSERT_TRUE(d.hintLabel->isVisible());
    EXPECT_EQ(d.hintLabel->text(), hint);
    EXPECT_EQ(d.hintLabel->textFormat(), Qt::PlainText);
    // The hint has a line of its own between the edit box and the button, and the dialog
    // grows just enough to hold it with everything else.
    const QRect line = d.hintLabel->geometry();
    EXPECT_GE(line.top(), d.nameEdit->geometry().bottom() + 1);
    EXPECT_LE(line.bottom() + 1, d.okButton->y());
    EXPECT_EQ(d.okButton->geometry(), QRect(103, line.bottom() + 1 + 6, 87, 29));
    EXPECT_EQ(d.width(), 197);
    EXPECT_EQ(d.height(), 95 + (d.okButton->y() - 56));
    EXPECT_TRUE(d.rect().contains(line));
    const QFontMetrics fm(d.hintLabel->font());
    const QRect text =
        fm.boundingRect(QRect(0, 0, line.width(), 1000), Qt::AlignLeft | Qt::TextWordWrap, hint);
    EXPECT_LE(text.width(), line.width()) << "the hint is not cut at the side";
    EXPECT_LE(text.height(), line.height()) << "nor at the bottom";
  }
  d.close();
}

const HintCase kHintCases[] = {
    {"AcceptedTextNeedsNoHint", {"Tama"}, "Tama", ""},
    {"RefusedLetter", {"Zoë"}, "Zo", "「ë」は名前に使えません"},
    {"RefusedCharacterOutsideTheBasicPlane", {"ab😀"}, "ab", "「😀」は名前に使えません"},
    {"RefusedCombiningMarkIsShownOnACircle", {"e\u0308"}, "e", "「◌\u0308」は名前に使えません"},
    {"SixteenSingleBytesOverflow", {"abcdefghijklmnopq"}, "abcdefghijklmnop", kOverflow},
    {"EightDoubleBytesOverflow", {"あいうえおかきくけ"}, "あいうえおかきく", kOverflow},
    {"ADoubleByteAfterFifteenBytesOverflows",
     {"abcdefghijklmno", "あ"},
     "abcdefghijklmno",
     kOverflow},
    {"TheNextAcceptedCharacterClearsARefusal", {"Zoë", "y"}, "Zoy", ""},
    {"ABackspaceClearsAnOverflow", {"abcdefghijklmnopq", kBackspace}, "abcdefghijklmno", ""},
    {"AnotherRefusalReplacesTheHint", {"Zoë", "ü"}, "Zo", "「ü」は名前に使えません"},
    {"AnOverflowAfterARefusalReplacesTheHint",
     {"abcdefghijklmnoë", "pq"},
     "abcdefghijklmnop",
     kOverflow},
};

INSTANTIATE_TEST_SUITE_P(Edits, NameHint, ::testing::ValuesIn(kHintCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(NameDialog, APasteWithARefusedCharacterAndAnOverflowNamesTheCharacter) {
  NameDialog d;
  d.show();
  d.nameEdit->selectAll();
  d.nameEdit->insert(QString::fromUtf8("Zoëabcdefghijklmnopq"));  // as a paste does
  // Both were cut; the character is the less obvious loss, so the hint names it.
  EXPECT_EQ(d.nameEdit->text(), QString::fromUtf8("Zoabcdefghijklmn"));
  EXPECT_EQ(d.hintLabel->text(), QString::fromUtf8("「ë」は名前に使えません"));
  EXPECT_TRUE(d.hintLabel->isVisible());
  d.close();
}

TEST(NameDialog, EveryLabelShowsPlainText) {
  NameDialog d;
  Type(d.nameEdit, QString::fromUtf8("ë"));  // brings the hint line out
  for (const QLabel* label : d.findChildren<QLabel*>())
    EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->text().toStdString();
}

}  // namespace
}  // namespace pumo
