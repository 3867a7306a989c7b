#pragma once
// The name dialog of a new pet.
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <string>

namespace pumo {

class TFo_Name : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kMaxNameBytes = 16;  // in code page 932
  explicit TFo_Name(QWidget* parent = nullptr);
  // The chosen name, valid after the dialog has closed (however it was closed).
  QString PetName;

  QLabel* Label1;
  QLineEdit* Ed_Name;
  QPushButton* Bu_OK;

  void done(int result) override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void Ed_NameEdited(const QString& text);
  QString lastGood_;
};

// Shows the dialog modally and returns the name as UTF-8.
std::string AskPetName();

}  // namespace pumo
