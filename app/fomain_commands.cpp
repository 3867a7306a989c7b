// The main window's toolbar, popup menu, debug panel and keyboard.
#include <QApplication>
#include <QKeyEvent>

#include "app/fomain.h"
#include "app/toolbar.h"
#include "dialogs/foabout.h"

namespace pumo {

namespace {

QToolButton* SpeedButton(QWidget* parent, int x, int width, const char* hint, const QIcon& glyph,
                         QSize glyphSize) {
  auto* button = new QToolButton(parent);
  button->setGeometry(x, 4, width, 24);
  button->setAutoRaise(true);  // flat until the mouse is over it
  // Speed buttons never take the focus, so Space and Enter always reach the window's keys.
  button->setFocusPolicy(Qt::NoFocus);
  button->setIcon(glyph);
  button->setIconSize(glyphSize);
  if (hint) button->setToolTip(QString::fromUtf8(hint));
  return button;
}

}  // namespace

void TFo_Main::CreateCommandControls() {
  SB_Check = SpeedButton(Pa_Top, 4, 24, "観察 (Space)", ToolGlyphIcon(ToolGlyph::Observe),
                         GlyphSize(ToolGlyph::Observe));
  SB_Observe = SpeedButton(Pa_Top, 28, 24, "検査", ToolGlyphIcon(ToolGlyph::Examine),
                           GlyphSize(ToolGlyph::Examine));
  static const char* const kFoodHints[8] = {"ご飯", "麺",   "肉",     "魚",
                                            "野菜", "果物", "お菓子", "牛乳"};
  static const char* const kFoodNames[8] = {"Bu_Rice",      "Bu_Noodle", "Bu_Meat",  "Bu_Fish",
                                            "Bu_Vegetable", "Bu_Fruits", "Bu_Candy", "Bu_Milk"};
  for (int i = 0; i < 8; ++i) {
    Bu_Food[i] = SpeedButton(Pa_Top, 64 + 24 * i, 24, kFoodHints[i], FoodGlyph(i), kFoodGlyphSize);
    Bu_Food[i]->setObjectName(QString::fromLatin1(kFoodNames[i]));
    Bu_Food[i]->setCheckable(true);
    Bu_Food[i]->setProperty("Tag", i);
  }
  SB_Debug = SpeedButton(Pa_Top, 256, 13, nullptr, ToolGlyphIcon(ToolGlyph::Debug),
                         GlyphSize(ToolGlyph::Debug));
  SB_Debug->setCheckable(true);
  // The debug panel is for development: nothing enables its button.
  SB_Debug->setEnabled(false);
  SB_Capture = SpeedButton(Pa_Top, 270, 24, "写真 (Enter)", ToolGlyphIcon(ToolGlyph::Camera),
                           GlyphSize(ToolGlyph::Camera));
  SB_Help = SpeedButton(Pa_Top, 294, 24, "ヘルプ、設定", ToolGlyphIcon(ToolGlyph::Help),
                        GlyphSize(ToolGlyph::Help));
  SB_Check->setObjectName(QStringLiteral("SB_Check"));
  SB_Observe->setObjectName(QStringLiteral("SB_Observe"));
  SB_Debug->setObjectName(QStringLiteral("SB_Debug"));
  SB_Capture->setObjectName(QStringLiteral("SB_Capture"));
  SB_Help->setObjectName(QStringLiteral("SB_Help"));

  PM = new QMenu(this);
  PM_Help = PM->addAction(QString::fromUtf8("ヘルプ(&H)"));
  // Shown in the menu; the key itself is handled with the window's other keys, so it works
  // whether or not the menu is open and whichever control has the focus.
  PM_Help->setShortcut(QKeySequence(Qt::Key_F1));
  PM_Help->setShortcutContext(Qt::WidgetShortcut);
  PM->addSeparator();  // N1
  PM_Config = PM->addAction(QString::fromUtf8("設定(&C)..."));
  PM_OpenAlbum = PM->addAction(QString::fromUtf8("アルバムを開く(&O)"));
  PM_Diary = PM->addAction(QString::fromUtf8("日記(&D)..."));
  PM->addSeparator();  // N2
  PM_About = PM->addAction(QString::fromUtf8("バージョン情報(&A)..."));

  // The counters grow with their numbers.
  La_EscapeCount->resize(110, 16);
  La_TouchCount->resize(110, 16);
  Button1 = new QPushButton(QStringLiteral("Button1"), Pa_Debug);
  Button1->setGeometry(230, 11, 75, 25);
  Ch_Debug = new QCheckBox(QStringLiteral("Debug"), Pa_Debug);
  Ch_Debug->move(126, 54);
  Ch_Stealth = new QCheckBox(QStringLiteral("Stealth"), Pa_Debug);
  Ch_Stealth->move(208, 54);
  const QPoint trackbarAt[4] = {{43, 77}, {203, 77}, {43, 109}, {203, 109}};
  const QPoint labelAt[4] = {{16, 82}, {166, 82}, {16, 115}, {166, 115}};
  for (int i = 0; i < 4; ++i) {
    TB_Param[i] = new QSlider(Qt::Horizontal, Pa_Debug);
    TB_Param[i]->setGeometry(trackbarAt[i].x(), trackbarAt[i].y(), 109, 32);
    TB_Param[i]->setRange(0, 100);
    TB_Param[i]->setTickInterval(10);
    TB_Param[i]->setTickPosition(QSlider::TicksBelow);
    La_Param[i] = new QLabel(Pa_Debug);
    La_Param[i]->setTextFormat(Qt::PlainText);
    La_Param[i]->move(labelAt[i]);
    ShowParamLabel(i, QStringLiteral("0.0"));
  }
}

void TFo_Main::ConnectCommandControls() {
  Game& g = *game_;
  connect(SB_Check, &QToolButton::clicked, this, &TFo_Main::SB_CheckClick);
  connect(SB_Observe, &QToolButton::clicked, this, &TFo_Main::SB_ObserveClick);
  for (QToolButton* button : Bu_Food)
    connect(button, &QToolButton::clicked, this, [this, button] { SB_FeedClick(button); });
  connect(SB_Debug, &QToolButton::toggled, this, [this](bool down) {
    game_->controls.debugDown = down;
    SB_DebugClick();
  });
  connect(SB_Capture, &QToolButton::clicked, this, &TFo_Main::SB_CaptureClick);
  connect(SB_Help, &QToolButton::clicked, this, &TFo_Main::SB_HelpClick);
  connect(PM_Help, &QAction::triggered, this, &TFo_Main::PM_HelpClick);
  connect(PM_Config, &QAction::triggered, this, &TFo_Main::PM_ConfigClick);
  connect(PM_OpenAlbum, &QAction::triggered, this, &TFo_Main::PM_OpenAlbumClick);
  connect(PM_Diary, &QAction::triggered, this, &TFo_Main::PM_DiaryClick);
  connect(PM_About, &QAction::triggered, this, &TFo_Main::PM_AboutClick);
  connect(Ch_Preview, &QCheckBox::toggled, this, [this](bool on) { game_->controls.preview = on; });
  connect(Ch_Debug, &QCheckBox::toggled, this, &TFo_Main::Ch_DebugClick);
  connect(Ch_Stealth, &QCheckBox::toggled, this, &TFo_Main::Ch_DebugClick);
  connect(Button1, &QPushButton::clicked, this, &TFo_Main::Button1Click);

  // The trackbars show the start positions the game chose; moving one sets its parameter.
  for (int i = 0; i < 4; ++i) {
    TB_Param[i]->setValue(g.trackbarPosition(i));
    ShowParamLabel(i, QString::fromStdString(g.paramLabel(i)));
    connect(TB_Param[i], &QSlider::valueChanged, this, [this, i](int position) {
      ShowParamLabel(i, QString::fromStdString(game_->SetParam(i, position)));
    });
  }

  // Keys reach the game whichever control of this window has the focus.
  qApp->installEventFilter(this);
}

void TFo_Main::ShowParamLabel(int index, const QString& text) {
  // A parameter reads like 0.299999982118607: the label grows with it, so it shows whole.
  La_Param[index]->setText(text);
  La_Param[index]->adjustSize();
}

void TFo_Main::SB_FeedClick(QToolButton* sender) {
  // Group 1: at most one food button is down, and the pressed one may be released.
  const bool down = sender->isChecked();
  if (down)
    for (QToolButton* button : Bu_Food)
      if (button != sender) button->setChecked(false);
  game_->SB_FeedClick(sender->property("Tag").toInt(), down);
}

void TFo_Main::SB_CheckClick() {
  Queue({ObservationText(game_->SB_CheckClick()), kObservationCaption});
}

void TFo_Main::SB_ObserveClick() {
  // The examination changes the pet (it clamps the stats), so it runs only after the OK, once
  // the question has closed: never while a box is open, never in the middle of a tick.
  Queue({ExaminationQuestion(game_->pet.Name()), kExaminationCaption}, MsgButtons::OkCancel,
        [this](MsgResult answer) {
          if (answer != MsgResult::Ok) return;
          Queue({ExaminationText(game_->SB_ObserveClick()), kExaminationCaption});
        });
}

void TFo_Main::SB_HelpClick() {
  // Just below the button's lower left corner.
  const QPoint corner(SB_Help->x(), SB_Help->y() + SB_Help->height());
  PM->popup(Pa_Top->mapToGlobal(corner));
}

void TFo_Main::PM_HelpClick() {
  if (const std::optional<Notice> notice = game_->PM_HelpClick()) Queue(*notice);
}

void TFo_Main::PM_AboutClick() {
  // The box frees itself when closed; ticks go on underneath it.
  Fo_About = new TFo_About(this);
  Fo_About->exec();
}

void TFo_Main::Ch_DebugClick() {
  game_->Ch_DebugClick(Ch_Debug->isChecked());
  game_->controls.stealth = Ch_Stealth->isChecked();
}

void TFo_Main::Button1Click() { game_->Button1Click(); }

bool TFo_Main::eventFilter(QObject* watched, QEvent* event) {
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
          if (event->type() == QEvent::KeyPress) FormKeyDown(key);
          else FormKeyUp(key);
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

void TFo_Main::FormKeyDown(QKeyEvent* event) {
  const bool alt = event->key() == Qt::Key_Alt;
  // Any other key between Alt's press and release makes it a combination (Alt+Tab, Alt+F4).
  if (!alt) altAlone_ = false;
  const int key = VirtualKeyFromQt(event->key(), event->modifiers(), event->nativeScanCode(),
                                   ScanCodesArePositional());
  switch (game_->FormKeyDown(key)) {
    case KeyAction::Observe: SB_CheckClick(); break;
    case KeyAction::Help: PM_HelpClick(); break;
    case KeyAction::Photograph: SB_CaptureClick(); break;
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

void TFo_Main::FormKeyUp(QKeyEvent* event) {
  if (event->key() != Qt::Key_Alt || event->isAutoRepeat() || !altAlone_) return;
  altAlone_ = false;
  SB_HelpClick();
}

}  // namespace pumo
