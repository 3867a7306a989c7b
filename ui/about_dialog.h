#pragma once
// The About box: the application's icon and title and the animated logo.
//
// Its layout was drawn for Tahoma and Arial, which a Linux desktop rarely has; the faces it
// falls back to are often wider. Each label therefore keeps its designed top-left corner and
// gets a room it may use (up to the next control or the box's edge, or its designed size where
// the box gives one); a label whose text, ink included, would not fit its room is narrowed
// (down to 85 % width) and then made smaller until it does. A text that fits stays at its
// designed size and width. Every label shows plain text.
#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include "base/bitmap.h"

namespace pumo {

class AboutLogoBox;

class AboutDialog : public QDialog {
  Q_OBJECT
 public:
  // Frees itself when closed.
  explicit AboutDialog(QWidget* owner);
  ~AboutDialog() override;

  // One frame of the logo, then the frame counter (the timer's Tag) moves on.
  void Animate();
  int animationFrame() const { return tag_; }
  const Bitmap& Logo() const { return logo_; }

  QLabel* iconLabel;
  QLabel* titleLabel;
  QWidget* bevel;
  AboutLogoBox* logoBox;
  QLabel* productLabel;
  QLabel* plusArLabel;
  QLabel* creditLabel;
  QPushButton* okButton;
  QTimer* animationTimer;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  Bitmap logo_;
  int tag_ = 0;
};

// The box last opened from the main window's menu (empty once it has gone).
extern QPointer<AboutDialog> aboutDialog;

}  // namespace pumo
