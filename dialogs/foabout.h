#pragma once
// The About box: the application's icon and title and the animated logo.
#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include "drawing/bitmap.h"

namespace pumo {

class AboutLogoBox;

class TFo_About : public QDialog {
  Q_OBJECT
 public:
  // Frees itself when closed.
  explicit TFo_About(QWidget* owner);
  ~TFo_About() override;

  // One frame of the logo, then the frame counter (the timer's Tag) moves on.
  void TimerTimer();
  int Tag() const { return tag_; }
  const Bitmap& Logo() const { return logo_; }

  QLabel* Im_Icon;
  QLabel* La_AppTitle;
  QWidget* Bevel1;
  AboutLogoBox* PB_APGS;
  QLabel* Label1;
  QLabel* La_PlusAR;
  QLabel* Label3;
  QPushButton* Bu_OK;
  QTimer* Timer;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  Bitmap logo_;
  int tag_ = 0;
};

// The box last opened from the main window's menu (empty once it has gone).
extern QPointer<TFo_About> Fo_About;

}  // namespace pumo
