#include "dialogs/foname.h"

#include <QKeyEvent>
#include <algorithm>

#include "pet/sjis.h"

namespace pumo {

namespace {

const char* kDefaultName = "ぷも";
constexpr int kEditBottom = 28 + 22;
constexpr int kHintGap = 3;
constexpr int kOkTop = 56;

bool HasShiftJisForm(const QString& character) {
  // A surrogate without its partner is no character at all, yet it converts to UTF-8 as "?":
  // kept, two of them left apart by a refused character could meet and make one that Shift-JIS
  // cannot hold (no character past U+FFFF has a form there) after the limit was checked.
  if (character.size() == 1 && character.at(0).isSurrogate()) return false;
  return Cp932Length(character.toStdString()) >= 0;
}

int Bytes(const QString& text) { return Cp932Length(text.toStdString()); }

// Length in UTF-16 units of the character starting at i (a surrogate pair counts as one).
int CharLength(const QString& text, int i) {
  return text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate() ? 2
                                                                                                : 1;
}

QString RefusedHint(const QString& character) {
  // A combining mark alone would sit on the bracket; the dotted circle carries it.
  const bool mark = QChar::isMark(character.toUcs4().value(0));
  return QString::fromUtf8("「%1」は名前に使えません")
      .arg(mark ? QString(QChar(0x25CC)) + character : character);
}

QString OverflowHint() { return QString::fromUtf8("名前は全角8字・半角16字まで"); }

}  // namespace

TFo_Name::TFo_Name(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QString::fromUtf8("名前の入力"));
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);
  QFont f = font();
  f.setPixelSize(12);
  setFont(f);
  setFixedSize(kWidth, kHeight);

  Label1 = new QLabel(this);
  Label1->setTextFormat(Qt::PlainText);
  Label1->setText(QString::fromUtf8("ぷもの名前を決めてください"));
  Label1->setGeometry(9, 9, 180, 16);
  Ed_Name = new QLineEdit(QString::fromUtf8(kDefaultName), this);
  Ed_Name->setGeometry(9, 28, 179, 22);
  Bu_OK = new QPushButton(QString::fromUtf8("&OK"), this);
  Bu_OK->setGeometry(103, kOkTop, 87, 29);
  Bu_OK->setDefault(true);

  La_Hint = new QLabel(this);
  La_Hint->setTextFormat(Qt::PlainText);
  // A refused character may be anything; a hint longer than the line wraps rather than
  // being cut.
  La_Hint->setWordWrap(true);
  QPalette hintPalette = La_Hint->palette();
  hintPalette.setColor(QPalette::WindowText, QColor(160, 0, 0));
  La_Hint->setPalette(hintPalette);
  La_Hint->hide();

  setTabOrder(Ed_Name, Bu_OK);
  lastGood_ = Ed_Name->text();
  connect(Bu_OK, &QPushButton::clicked, this, &QDialog::accept);
  connect(Ed_Name, &QLineEdit::textEdited, this, &TFo_Name::Ed_NameEdited);
}

FittedName FitPetName(const QString& text, int typedCursor, const QString& lastGood, int maxBytes) {
  // The name takes only what Shift-JIS can hold: other characters are left out wherever they
  // came in, and the cursor stays after what was typed.
  FittedName fitted;
  QString& fixed = fitted.text;
  int& cursor = fitted.cursor;
  for (int i = 0; i < text.size();) {
    const int n = CharLength(text, i);
    const QString character = text.mid(i, n);
    if (HasShiftJisForm(character)) {
      fixed += character;
      if (i < typedCursor) cursor += n;
    } else if (fitted.refused.isEmpty()) {
      fitted.refused = character;
    }
    i += n;
  }
  // It is limited in Shift-JIS bytes, not characters: whatever overflows is cut where it was
  // typed or pasted, just before the cursor.
  while (Bytes(fixed) > maxBytes && cursor > 0) {
    const int cut = cursor >= 2 && fixed.at(cursor - 1).isLowSurrogate() ? 2 : 1;
    fixed.remove(cursor - cut, cut);
    cursor -= cut;
    fitted.overflow = true;
  }
  if (Bytes(fixed) > maxBytes) {
    fixed = lastGood;
    cursor = std::min(cursor, static_cast<int>(fixed.size()));
    fitted.overflow = true;
  }
  return fitted;
}

void TFo_Name::Ed_NameEdited(const QString& text) {
  const FittedName fitted = FitPetName(text, Ed_Name->cursorPosition(), lastGood_, kMaxNameBytes);
  if (fitted.text != text) {
    Ed_Name->setText(fitted.text);
    Ed_Name->setCursorPosition(fitted.cursor);
  }
  lastGood_ = fitted.text;
  ShowHint(!fitted.refused.isEmpty() ? RefusedHint(fitted.refused)
           : fitted.overflow         ? OverflowHint()
                                     : QString());
}

void TFo_Name::ShowHint(const QString& hint) {
  int grow = 0;
  if (hint.isEmpty()) {
    La_Hint->hide();
  } else {
    const int width = kWidth - 2 * 9;
    La_Hint->setText(hint);
    const int height = La_Hint->heightForWidth(width);
    La_Hint->setGeometry(9, kEditBottom + kHintGap, width, height);
    La_Hint->show();
    grow = height + kHintGap;
  }
  Bu_OK->move(Bu_OK->x(), kOkTop + grow);
  setFixedSize(kWidth, kHeight + grow);
}

void TFo_Name::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  Ed_Name->setFocus();
  Ed_Name->selectAll();
}

void TFo_Name::keyPressEvent(QKeyEvent* event) {
  if (event->matches(QKeySequence::Cancel)) {
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

void TFo_Name::done(int result) {
  PetName = Ed_Name->text();
  if (PetName.isEmpty()) PetName = QString::fromUtf8(kDefaultName);
  QDialog::done(result);
}

std::string AskPetName() {
  TFo_Name dialog;
  dialog.exec();
  return dialog.PetName.toStdString();
}

}  // namespace pumo
