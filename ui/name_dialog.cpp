#include "ui/name_dialog.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <algorithm>

#include "game/game.h"
#include "pet/sjis.h"
#include "ui/desktop_platform.h"

namespace pumo {

namespace {

// The name offered, and given to a pet whose box was left empty, in the player's language.
QString DefaultName() { return QString::fromStdString(DefaultPetName(TranslateWithQt)); }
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
  return QCoreApplication::translate("pumo::NameDialog", "「%1」は名前に使えません")
      .arg(mark ? QString(QChar(0x25CC)) + character : character);
}

QString OverflowHint() {
  return QCoreApplication::translate("pumo::NameDialog", "名前は全角8字・半角16字まで");
}

}  // namespace

NameDialog::NameDialog(QWidget* parent) : QDialog(parent) {
  setWindowTitle(tr("名前の入力"));
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);
  QFont f = font();
  f.setPixelSize(12);
  setFont(f);
  setFixedSize(kWidth, kHeight);

  promptLabel = new QLabel(this);
  promptLabel->setTextFormat(Qt::PlainText);
  promptLabel->setText(tr("ぷもの名前を決めてください"));
  promptLabel->setGeometry(9, 9, 180, 16);
  nameEdit = new QLineEdit(DefaultName(), this);
  nameEdit->setGeometry(9, 28, 179, 22);
  okButton = new QPushButton(QString::fromUtf8("&OK"), this);
  okButton->setGeometry(103, kOkTop, 87, 29);
  okButton->setDefault(true);

  hintLabel = new QLabel(this);
  hintLabel->setTextFormat(Qt::PlainText);
  // A refused character may be anything; a hint longer than the line wraps rather than
  // being cut.
  hintLabel->setWordWrap(true);
  QPalette hintPalette = hintLabel->palette();
  hintPalette.setColor(QPalette::WindowText, QColor(160, 0, 0));
  hintLabel->setPalette(hintPalette);
  hintLabel->hide();

  setTabOrder(nameEdit, okButton);
  lastGood_ = nameEdit->text();
  connect(okButton, &QPushButton::clicked, this, &QDialog::accept);
  connect(nameEdit, &QLineEdit::textEdited, this, &NameDialog::NameEdited);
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

void NameDialog::NameEdited(const QString& text) {
  const FittedName fitted = FitPetName(text, nameEdit->cursorPosition(), lastGood_, kMaxNameBytes);
  if (fitted.text != text) {
    nameEdit->setText(fitted.text);
    nameEdit->setCursorPosition(fitted.cursor);
  }
  lastGood_ = fitted.text;
  ShowHint(!fitted.refused.isEmpty() ? RefusedHint(fitted.refused)
           : fitted.overflow         ? OverflowHint()
                                     : QString());
}

void NameDialog::ShowHint(const QString& hint) {
  int grow = 0;
  if (hint.isEmpty()) {
    hintLabel->hide();
  } else {
    const int width = kWidth - 2 * 9;
    hintLabel->setText(hint);
    const int height = hintLabel->heightForWidth(width);
    hintLabel->setGeometry(9, kEditBottom + kHintGap, width, height);
    hintLabel->show();
    grow = height + kHintGap;
  }
  okButton->move(okButton->x(), kOkTop + grow);
  setFixedSize(kWidth, kHeight + grow);
}

void NameDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  nameEdit->setFocus();
  nameEdit->selectAll();
}

void NameDialog::keyPressEvent(QKeyEvent* event) {
  if (event->matches(QKeySequence::Cancel)) {
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

void NameDialog::done(int result) {
  petName = nameEdit->text();
  if (petName.isEmpty()) petName = DefaultName();
  QDialog::done(result);
}

std::string AskPetName() {
  NameDialog dialog;
  dialog.exec();
  return dialog.petName.toStdString();
}

}  // namespace pumo
