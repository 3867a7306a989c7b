// The main window's toolbar, popup menu, debug panel and keyboard.
#include <QApplication>
#include <QKeyEvent>

#include "ui/about_dialog.h"
#include "ui/main_window.h"
#include "ui/toolbar.h"

namespace pumo {

namespace {

QToolButton* SpeedButton(QWidget* parent, int x, int width, const QString& hint, const QIcon& glyph,
                         QSize glyphSize) {
  auto* button = new QToolButton(parent);
  button->setGeometry(x, 4, width, 24);
  button->setAutoRaise(true);  // flat until the mouse is over it
  // Speed buttons never take the focus, so Space and Enter always reach the window's keys.
  button->setFocusPolicy(Qt::NoFocus);
  button->setIcon(glyph);
  button->setIconSize(glyphSize);
  if (!hint.isEmpty()) button->setToolTip(hint);
  return button;
}

}  // namespace

void MainWindow::CreateCommandControls() {
  observeButton = SpeedButton(toolbar, 4, 24, tr("観察 (Space)"), ToolGlyphIcon(ToolGlyph::Observe),
                              GlyphSize(ToolGlyph::Observe));
  examineButton = SpeedButton(toolbar, 28, 24, tr("検査"), ToolGlyphIcon(ToolGlyph::Examine),
                              GlyphSize(ToolGlyph::Examine));
  static const char* const kFoodNames[8] = {"riceButton",  "noodleButton",    "meatButton",
                                            "fishButton",  "vegetableButton", "fruitsButton",
                                            "candyButton", "milkButton"};
  for (int i = 0; i < 8; ++i) {
    foodButtons[i] =
        SpeedButton(toolbar, 64 + 24 * i, 24, FoodName(i), FoodGlyph(i), kFoodGlyphSize);
    foodButtons[i]->setObjectName(QString::fromLatin1(kFoodNames[i]));
    foodButtons[i]->setCheckable(true);
    foodButtons[i]->setProperty("food", i);
  }
  debugButton = SpeedButton(toolbar, 256, 13, QString(), ToolGlyphIcon(ToolGlyph::Debug),
                            GlyphSize(ToolGlyph::Debug));
  debugButton->setCheckable(true);
  // The debug panel is for development: nothing enables its button.
  debugButton->setEnabled(false);
  photographButton = SpeedButton(toolbar, 270, 24, tr("写真 (Enter)"),
                                 ToolGlyphIcon(ToolGlyph::Camera), GlyphSize(ToolGlyph::Camera));
  helpButton = SpeedButton(toolbar, 294, 24, tr("ヘルプ、設定"), ToolGlyphIcon(ToolGlyph::Help),
                           GlyphSize(ToolGlyph::Help));
  observeButton->setObjectName(QStringLiteral("observeButton"));
  examineButton->setObjectName(QStringLiteral("examineButton"));
  debugButton->setObjectName(QStringLiteral("debugButton"));
  photographButton->setObjectName(QStringLiteral("photographButton"));
  helpButton->setObjectName(QStringLiteral("helpButton"));

  menu = new QMenu(this);
  helpAction = menu->addAction(tr("ヘルプ(&H)"));
  // Shown in the menu; the key itself is handled with the window's other keys, so it works
  // whether or not the menu is open and whichever control has the focus.
  helpAction->setShortcut(QKeySequence(Qt::Key_F1));
  helpAction->setShortcutContext(Qt::WidgetShortcut);
  menu->addSeparator();  // N1
  settingsAction = menu->addAction(tr("設定(&C)..."));
  openAlbumAction = menu->addAction(tr("アルバムを開く(&O)"));
  diaryAction = menu->addAction(tr("日記(&D)..."));
  menu->addSeparator();  // N2
  aboutAction = menu->addAction(tr("バージョン情報(&A)..."));

  // The counters grow with their numbers.
  escapeCountLabel->resize(110, 16);
  touchCountLabel->resize(110, 16);
  fillUpButton = new QPushButton(QStringLiteral("fillUpButton"), debugPanel);
  fillUpButton->setGeometry(230, 11, 75, 25);
  debugCheck = new QCheckBox(QStringLiteral("Debug"), debugPanel);
  debugCheck->move(126, 54);
  stealthCheck = new QCheckBox(QStringLiteral("Stealth"), debugPanel);
  stealthCheck->move(208, 54);
  const QPoint trackbarAt[4] = {{43, 77}, {203, 77}, {43, 109}, {203, 109}};
  const QPoint labelAt[4] = {{16, 82}, {166, 82}, {16, 115}, {166, 115}};
  for (int i = 0; i < 4; ++i) {
    paramSliders[i] = new QSlider(Qt::Horizontal, debugPanel);
    paramSliders[i]->setGeometry(trackbarAt[i].x(), trackbarAt[i].y(), 109, 32);
    paramSliders[i]->setRange(0, 100);
    paramSliders[i]->setTickInterval(10);
    paramSliders[i]->setTickPosition(QSlider::TicksBelow);
    paramLabels[i] = new QLabel(debugPanel);
    paramLabels[i]->setTextFormat(Qt::PlainText);
    paramLabels[i]->move(labelAt[i]);
    ShowParamLabel(i, QStringLiteral("0.0"));
  }
}

void MainWindow::ConnectCommandControls() {
  Game& g = *game_;
  connect(observeButton, &QToolButton::clicked, this, &MainWindow::Observe);
  connect(examineButton, &QToolButton::clicked, this, &MainWindow::Examine);
  for (QToolButton* button : foodButtons)
    connect(button, &QToolButton::clicked, this, [this, button] { FoodClicked(button); });
  connect(debugButton, &QToolButton::toggled, this, [this](bool down) {
    game_->controls.debugDown = down;
    LayOutDebugPanel();
  });
  connect(photographButton, &QToolButton::clicked, this, &MainWindow::TakePhotograph);
  connect(helpButton, &QToolButton::clicked, this, &MainWindow::PopUpMenu);
  connect(helpAction, &QAction::triggered, this, &MainWindow::ShowHelp);
  connect(settingsAction, &QAction::triggered, this, &MainWindow::ShowSettings);
  connect(openAlbumAction, &QAction::triggered, this, &MainWindow::OpenAlbum);
  connect(diaryAction, &QAction::triggered, this, &MainWindow::ShowDiary);
  connect(aboutAction, &QAction::triggered, this, &MainWindow::ShowAbout);
  connect(previewCheck, &QCheckBox::toggled, this,
          [this](bool on) { game_->controls.preview = on; });
  connect(debugCheck, &QCheckBox::toggled, this, &MainWindow::ApplyDebugChecks);
  connect(stealthCheck, &QCheckBox::toggled, this, &MainWindow::ApplyDebugChecks);
  connect(fillUpButton, &QPushButton::clicked, this, &MainWindow::FillUp);

  // The trackbars show the start positions the game chose; moving one sets its parameter.
  for (int i = 0; i < 4; ++i) {
    paramSliders[i]->setValue(g.trackbarPosition(i));
    ShowParamLabel(i, QString::fromStdString(g.paramLabel(i)));
    connect(paramSliders[i], &QSlider::valueChanged, this, [this, i](int position) {
      ShowParamLabel(i, QString::fromStdString(game_->SetParam(i, position)));
    });
  }

  // Keys reach the game whichever control of this window has the focus.
  qApp->installEventFilter(this);
}

void MainWindow::ShowParamLabel(int index, const QString& text) {
  // A parameter reads like 0.299999982118607: the label grows with it, so it shows whole.
  paramLabels[index]->setText(text);
  paramLabels[index]->adjustSize();
}

void MainWindow::FoodClicked(QToolButton* sender) {
  // Group 1: at most one food button is down, and the pressed one may be released.
  const bool down = sender->isChecked();
  if (down)
    for (QToolButton* button : foodButtons)
      if (button != sender) button->setChecked(false);
  game_->HoldFood(sender->property("food").toInt(), down);
}

// The reports come from the game as values; their texts and captions are made here, in the
// player's language.
void MainWindow::Observe() {
  const Translate& lookUp = platform_.translate;
  Queue({ObservationText(game_->Observe(), lookUp), lookUp("Observation", kObservationCaption)});
}

void MainWindow::Examine() {
  // The examination changes the pet (it clamps the stats), so it runs only after the OK, once
  // the question has closed: never while a box is open, never in the middle of a tick.
  const Translate& lookUp = platform_.translate;
  const std::string caption = lookUp("Examination", kExaminationCaption);
  Queue({ExaminationQuestion(game_->pet.Name(), lookUp), caption}, MsgButtons::OkCancel,
        [this, caption](MsgResult answer) {
          if (answer != MsgResult::Ok) return;
          Queue({ExaminationText(game_->Examine(), platform_.translate), caption});
        });
}

void MainWindow::PopUpMenu() {
  // Just below the button's lower left corner.
  const QPoint corner(helpButton->x(), helpButton->y() + helpButton->height());
  menu->popup(toolbar->mapToGlobal(corner));
}

void MainWindow::ShowHelp() {
  if (const std::optional<Notice> notice = game_->ShowHelp()) Queue(*notice);
}

void MainWindow::ShowAbout() {
  // The box frees itself when closed; ticks go on underneath it.
  aboutDialog = new AboutDialog(this);
  aboutDialog->exec();
}

void MainWindow::ApplyDebugChecks() {
  game_->SetDebugMode(debugCheck->isChecked());
  game_->controls.stealth = stealthCheck->isChecked();
}

void MainWindow::FillUp() { game_->FillUp(); }

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
      if (watched->isWidgetType() && game_) {
        // A key is offered to the focused control first and then to its parents; take it
        // once, at the first of them, and only for this window (not for dialogs or the menu).
        auto* widget = static_cast<QWidget*>(watched);
        QWidget* first = focusWidget() ? focusWidget() : this;
        if (widget->window() == this && widget == first) {
          auto* key = static_cast<QKeyEvent*>(event);
          if (event->type() == QEvent::KeyPress) KeyPressed(key);
          else KeyReleased(key);
        }
      }
      break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
      // Alt with a mouse button is the window manager's (Alt+drag moves the window).
      altAlone_ = false;
      break;
    case QEvent::WindowDeactivate:
    case QEvent::Move:
    case QEvent::Enter:
    case QEvent::Leave:
      // Alt+Tab to another window, or Alt with a mouse button that the window manager took
      // for itself: we never see that button, only the window moving or the pointer crossing
      // into the window manager's grab and back.
      if (watched == this) altAlone_ = false;
      break;
    default: break;
  }
  // The event goes on to its control as usual.
  return QWidget::eventFilter(watched, event);
}

void MainWindow::KeyPressed(QKeyEvent* event) {
  const bool alt = event->key() == Qt::Key_Alt;
  // Any other key between Alt's press and release makes it a combination (Alt+Tab, Alt+F4).
  if (!alt) altAlone_ = false;
  const int key = VirtualKeyFromQt(event->key(), event->modifiers(), event->nativeScanCode(),
                                   ScanCodesArePositional());
  switch (game_->KeyPressed(key)) {
    case KeyAction::Observe: Observe(); break;
    case KeyAction::Help: ShowHelp(); break;
    case KeyAction::Photograph: TakePhotograph(); break;
    case KeyAction::PopupMenu:
      // The menu waits for the release, when it is clear that Alt was pressed alone. A held
      // Alt repeats its press; that neither starts nor ends the wait.
      if (alt && !event->isAutoRepeat())
        altAlone_ = (event->modifiers() & ~(Qt::AltModifier | Qt::KeypadModifier)) == 0;
      break;
    default: break;
  }
  // Ctrl+Q is how a Linux program is quit: the window closes as by its close button.
  if (event->key() == Qt::Key_Q &&
      (event->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier)
    close();
}

void MainWindow::KeyReleased(QKeyEvent* event) {
  if (event->key() != Qt::Key_Alt || event->isAutoRepeat() || !altAlone_) return;
  altAlone_ = false;
  PopUpMenu();
}

}  // namespace pumo
