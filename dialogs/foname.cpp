#include "dialogs/foname.h"

#include "pet/sjis.h"

namespace pumo {

namespace {
const char* kDefaultName = "ぷも";
}

TFo_Name::TFo_Name(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QString::fromUtf8("名前の入力"));
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);
  QFont f = font();
  f.setPixelSize(12);
  setFont(f);
  setFixedSize(197, 95);

  Label1 = new QLabel(QString::fromUtf8("ぷもの名前を決めてください"), this);
  Label1->setGeometry(9, 9, 180, 16);
  Ed_Name = new QLineEdit(QString::fromUtf8(kDefaultName), this);
  Ed_Name->setGeometry(9, 28, 179, 22);
  Bu_OK = new QPushButton(QString::fromUtf8("&OK"), this);
  Bu_OK->setGeometry(103, 56, 87, 29);
  Bu_OK->setDefault(true);
  setTabOrder(Ed_Name, Bu_OK);
  lastGood_ = Ed_Name->text();
  connect(Bu_OK, &QPushButton::clicked, this, &QDialog::accept);
  connect(Ed_Name, &QLineEdit::textEdited, this, &TFo_Name::Ed_NameEdited);
}

void TFo_Name::Ed_NameEdited(const QString& text) {
  // The name is limited in Shift-JIS bytes, not characters, and takes only what Shift-JIS can
  // hold. Whatever overflows is cut where it was typed or pasted, just before the cursor.
  QString fixed = text;
  int cursor = Ed_Name->cursorPosition();
  auto fits = [](const QString& s) {
    const int n = Cp932Length(s.toStdString());
    return n >= 0 && n <= kMaxNameBytes;
  };
  while (!fits(fixed) && cursor > 0) {
    int cut = 1;
    if (cursor >= 2 && fixed.at(cursor - 1).isLowSurrogate()) cut = 2;
    fixed.remove(cursor - cut, cut);
    cursor -= cut;
  }
  if (!fits(fixed)) {
    fixed = lastGood_;
    cursor = std::min(cursor, static_cast<int>(fixed.size()));
  }
  if (fixed != text) {
    Ed_Name->setText(fixed);
    Ed_Name->setCursorPosition(cursor);
  }
  lastGood_ = fixed;
}

void TFo_Name::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  Ed_Name->setFocus();
  Ed_Name->selectAll();
}

void TFo_Name::done(int result) {
  // OK, Enter, Escape and the close box all keep what was typed.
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
