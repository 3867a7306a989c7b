#include "ui/main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPaintEngine>
#include <QPainter>
#include <QScreen>
#include <QStandardPaths>
#include <QTranslator>
#include <QUrl>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "base/identity.h"
#include "ui/child_program.h"
#include "ui/name_dialog.h"
#include "ui/pictures.h"
#include "ui/qpainter_canvas.h"
#include "ui/sharp_icons.h"

namespace pumo {

void SetUpApplication(Language language) {
  UseSharpMessageBoxIcons();
  QApplication::setApplicationName(QStringLiteral("pumo"));
  QApplication::setApplicationVersion(QString::fromUtf8(kApplicationVersion));
  QGuiApplication::setDesktopFileName(QString::fromUtf8(kApplicationId));
  QFont font(QPainterCanvas::DefaultFamily());
  font.setPixelSize(12);
  QApplication::setFont(font);
  QApplication::setWindowIcon(ApplicationIcon());
  InstallLanguage(language);
}

namespace {

// The translators the game installs, known by their object names (children of the application).
const char kQtJapanese[] = "qtbase_ja";
const char kEnglishCatalogue[] = "pumo_en";

Language installedLanguage = Language::Japanese;

// Installs the translator `name` from `folder`, unless it is installed already.
bool InstallTranslator(const QString& name, const QString& folder) {
  if (qApp->findChild<QTranslator*>(name, Qt::FindDirectChildrenOnly)) return true;
  auto* translator = new QTranslator(qApp);
  translator->setObjectName(name);
  if (!translator->load(name, folder)) {
    delete translator;
    return false;
  }
  QCoreApplication::installTranslator(translator);
  return true;
}

void RemoveTranslator(const QString& name) {
  if (QTranslator* translator = qApp->findChild<QTranslator*>(name, Qt::FindDirectChildrenOnly)) {
    QCoreApplication::removeTranslator(translator);
    delete translator;
  }
}

}  // namespace

bool InstallLanguage(Language language) {
  installedLanguage = language;
  if (language == Language::Japanese) {
    RemoveTranslator(QString::fromLatin1(kEnglishCatalogue));
    return InstallQtJapanese();
  }
  // Qt's own texts are English already: its Japanese would put Japanese buttons under English.
  RemoveTranslator(QString::fromLatin1(kQtJapanese));
  return InstallTranslator(QString::fromLatin1(kEnglishCatalogue), QStringLiteral(":/i18n"));
}

Language InstalledLanguage() { return installedLanguage; }

bool InstallQtJapanese() {
  return InstallTranslator(QString::fromLatin1(kQtJapanese),
                           QLibraryInfo::path(QLibraryInfo::TranslationsPath));
}

const char* HelpPage(Language language) {
  return language == Language::English ? "help.en.html" : "help.html";
}

QString LiteralTitle(const QString& caption) {
  QString title = caption;
  title.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
  return title;
}

std::unique_ptr<QMessageBox> NewMessageBox(QMessageBox::Icon icon, const QString& caption,
                                           const QString& text, MsgButtons buttons,
                                           QWidget* parent) {
  auto box = std::make_unique<QMessageBox>(parent);
  box->setIcon(icon);
  box->setWindowTitle(LiteralTitle(caption));
  box->setTextFormat(Qt::PlainText);
  box->setText(text);
  switch (buttons) {
    case MsgButtons::Ok: box->setStandardButtons(QMessageBox::Ok); break;
    case MsgButtons::OkCancel:
      box->setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
      break;
    case MsgButtons::YesNo: box->setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
  }
  return box;
}

bool DocumentOpenerAvailable() {
  return !QStandardPaths::findExecutable(QStringLiteral("xdg-open")).isEmpty();
}

bool OpenDocument(const std::string& path) {
  if (!DocumentOpenerAvailable()) return false;
  // xdg-open, as Qt's desktop services would start it, but with the child's environment.
  return StartChildProgram(
      QStringLiteral("xdg-open"),
      {QString::fromUtf8(QUrl::fromLocalFile(QString::fromStdString(path)).toEncoded())});
}

namespace {

// The pixel that a position in logical pixels lies in. On a scaled screen the mouse stands
// between logical pixels (at 2, on halves): 100.5 is still in pixel 100, where rounding would
// move it to 101, and -0.5 lies outside, in pixel -1.
QPoint PixelAt(const QPointF& position) {
  return {static_cast<int>(std::floor(position.x())), static_cast<int>(std::floor(position.y()))};
}

// `into` becomes `from` with each pixel repeated `times` across and down (32-bit pixels); it
// keeps its memory when it has the size already.
void RepeatPixels(const QImage& from, int times, QImage& into) {
  const QSize size = from.size() * times;
  if (into.size() != size || into.format() != from.format()) into = QImage(size, from.format());
  const int width = from.width();
  for (int y = 0; y < from.height(); ++y) {
    const auto* in = reinterpret_cast<const std::uint32_t*>(from.constScanLine(y));
    auto* out = reinterpret_cast<std::uint32_t*>(into.scanLine(y * times));
    for (int x = 0; x < width; ++x) std::fill_n(out + x * times, times, in[x]);
    for (int k = 1; k < times; ++k)
      std::copy_n(out, size.width(),
                  reinterpret_cast<std::uint32_t*>(into.scanLine(y * times + k)));
  }
}

}  // namespace

PaintBox::PaintBox(QWidget* parent) : QWidget(parent) {
  setMouseTracking(true);
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void PaintBox::Show(const Bitmap* picture) {
  picture_ = picture;
  update();
}

void PaintBox::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (!picture_ || picture_->Empty()) {
    painter.fillRect(rect(), Qt::black);
    return;
  }
  const QImage image(reinterpret_cast<const uchar*>(picture_->pixels.data()), picture_->width,
                     picture_->height, picture_->width * 4, QImage::Format_RGB32);
  const qreal ratio = devicePixelRatio();
  if (ratio == 1) {
    painter.drawImage(QPoint(0, 0), image);  // a copy of each row
    return;
  }
  // The memory the painter writes, when it is an image of 32-bit pixels (the window's raster
  // backing store): the enlarged picture goes straight in.
  QPaintEngine* engine = painter.paintEngine();
  QPaintDevice* device = engine != nullptr ? engine->paintDevice() : nullptr;
  QImage* memory = device != nullptr && device->devType() == QInternal::Image
                       ? static_cast<QImage*>(device)
                       : nullptr;
  const QImage::Format format = memory != nullptr ? memory->format() : QImage::Format_Invalid;
  const bool direct = format == QImage::Format_RGB32 ||
                      format == QImage::Format_ARGB32_Premultiplied ||
                      format == QImage::Format_ARGB32;
  const QTransform toDevice = painter.deviceTransform();
  if (!direct || !toDevice.isAffine() || toDevice.isRotating()) {
    PaintThroughPainter(painter, image, ratio);
    return;
  }
  // The box in the device's pixels, rounded as the painter rounds an unsmoothed rectangle.
  const QRectF mapped = toDevice.mapRect(QRectF(rect()));
  const QRect box(QPoint(qRound(mapped.left()), qRound(mapped.top())),
                  QPoint(qRound(mapped.right()) - 1, qRound(mapped.bottom()) - 1));
  if (box.isEmpty()) return;
  scaler_.Prepare(image.width(), image.height(), box.width(), box.height(), ratio);
  // Only what Qt asked to repaint: the rest of the window's memory may hold other widgets.
  QRegion allowed = engine->systemClip();
  allowed = allowed.isEmpty() ? QRegion(memory->rect()) : allowed & memory->rect();
  const std::ptrdiff_t stride = memory->bytesPerLine() / 4;
  std::uint32_t* corner =
      reinterpret_cast<std::uint32_t*>(memory->bits()) + stride * box.top() + box.left();
  for (const QRect& part : allowed& box) {
    const QRect in = part.translated(-box.topLeft());
    scaler_.Scale(*picture_, corner, stride,
                  {in.left(), in.top(), in.right() + 1, in.bottom() + 1});
  }
}

void PaintBox::PaintThroughPainter(QPainter& painter, const QImage& image, qreal ratio) {
  const int whole = static_cast<int>(std::ceil(ratio));
  if (whole == ratio) {
    // Unsmoothed, the painter repeats each pixel `ratio` times across and down.
    painter.drawImage(QPoint(0, 0), image);
    return;
  }
  // Repeated up to the next whole ratio and then smoothed down to the screen's.
  RepeatPixels(image, whole, enlarged_);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(QRectF(0, 0, image.width(), image.height()), enlarged_);
}

void PaintBox::mouseMoveEvent(QMouseEvent* event) {
  // Qt gives a widget the mouse's position rounded to whole logical pixels, which on a screen
  // scaled by 2 moves a pointer on the right half of a pixel onto the next one; the position in
  // the window keeps its fraction.
  MouseAt(event->scenePosition());
}

void PaintBox::MouseAt(const QPointF& inWindow) {
  if (!onMouseMove) return;
  // The box lies at whole logical pixels in its window.
  const QPoint pixel = PixelAt(inWindow - QPointF(mapTo(window(), QPoint(0, 0))));
  onMouseMove(pixel.x(), pixel.y());
}

MainWindow::MainWindow(const Folders& folders, const std::string& sourceFile, Platform platform,
                       PlayerDialogs dialogs)
    : platform_(std::move(platform)), dialogs_(std::move(dialogs)), folders_(folders) {
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
  setMouseTracking(true);  // see mouseMoveEvent

  toolbar = new QWidget(this);
  toolbar->setGeometry(0, 0, 666, 32);
  viewBox = new PaintBox(this);
  viewBox->move(0, 32);
  debugPanel = new QWidget(this);
  debugPanel->setGeometry(326, 32, 321, 154);
  escapeCountLabel = new QLabel(debugPanel);
  escapeCountLabel->move(16, 16);
  touchCountLabel = new QLabel(debugPanel);
  touchCountLabel->move(16, 35);
  motionLevelLabel = new QLabel(debugPanel);
  motionLevelLabel->setGeometry(128, 35, 180, 16);
  // What the game reports is shown as written, never read as markup.
  for (QLabel* label : {escapeCountLabel, touchCountLabel, motionLevelLabel})
    label->setTextFormat(Qt::PlainText);
  previewCheck = new QCheckBox(QStringLiteral("Preview"), debugPanel);
  previewCheck->move(14, 54);
  CreateCommandControls();
  soundBox = new PaintBox(this);
  soundBox->setGeometry(326, 192, 320, 80);
  diffBox = new PaintBox(this);
  diffBox->setGeometry(0, 278, 320, 240);
  envBox = new PaintBox(this);
  envBox->setGeometry(326, 278, 320, 240);
  frameTimer = new QTimer(this);
  frameTimer->setInterval(41);
  frameTimer->setTimerType(Qt::PreciseTimer);
  connect(frameTimer, &QTimer::timeout, this, &MainWindow::Tick);

  // The pet is settled here, before the window shows and before any tick: the box about a short
  // save file, then a new pet's name dialog, and the game makes the pet with that name.
  const std::string savePath = folders_.data + "pumo.dat";
  LoadedPet loaded = PetStore(platform_, savePath).Load();
  if (loaded.notice) AskNow(*loaded.notice, MsgButtons::Ok);
  std::string name;
  if (loaded.isNew) name = dialogs_.askPetName ? dialogs_.askPetName() : AskPetName();
  game_ = std::make_unique<Game>(platform_, savePath, folders_.resources, std::move(loaded), name);
  game_->controls.sourceFile = sourceFile;
  game_->controls.helpPage = HelpPage(InstalledLanguage());
  // The image list of the foods and the hand picture.
  for (int i = 0; i < kFoodCount; ++i)
    game_->pictures.foods[static_cast<std::size_t>(i)] = BitmapFromImage(FoodImage(i), true);
  game_->pictures.hand = BitmapFromImage(HandImage(), false);
  viewBox->onMouseMove = [this](int x, int y) {
    game_->hand.x = x;
    game_->hand.y = y;
  };
  Start();
  ConnectCommandControls();
}

MainWindow::~MainWindow() {
  qApp->removeEventFilter(this);
  frameTimer->stop();
  // The capture thread ends before the pictures go.
  game_->FreeCapture();
  const std::optional<Notice> failed = game_->SaveOnExit();
  game_.reset();
  // No tick runs any more: the box may wait for its answer here.
  if (failed) AskNow(*failed, MsgButtons::Ok);
}

void MainWindow::Start() {
  // The capture chain is built from the settings.
  CreateSettingDialog();
  game_->Start();
  LayOutDebugPanel();
  // Placed before the window exists, so that the window manager takes every position we give
  // for the corner of its frame, title bar included.
  PlaceOnScreen(true);
}

void MainWindow::LayOutDebugPanel() {
  const bool down = game_->controls.debugDown;
  debugPanel->setVisible(down);
  soundBox->setVisible(down);
  diffBox->setVisible(down);
  envBox->setVisible(down);
  viewBox->resize(game_->view.width, game_->view.height);
  const QWidget* last = down ? static_cast<QWidget*>(envBox) : viewBox;
  const QRect r = last->geometry();
  setFixedSize(std::max(r.right() + 1, 0), r.bottom() + 1);
  toolbar->resize(width(), 32);
}

void MainWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Restoring the minimised window shows it again; that is no new start.
  if (shownOnce_) return;
  shownOnce_ = true;
  FirstShow();
}

void MainWindow::FirstShow() {
  setWindowTitle(LiteralTitle(QString::fromStdString(game_->pet.Name())));
  LayOutDebugPanel();
  PlaceOnScreen(true);
  // Take the keyboard at once, also where no window manager hands it over (after the name
  // dialog of a new pet, for instance), so Space and Enter work from the start.
  activateWindow();
  frameTimer->start();
}

void MainWindow::CloseOnSignal() {
  dialogs_.messageBox = [](const std::string& text, const std::string& caption,
                           MsgButtons buttons) {
    std::fprintf(stderr, "pumo: %s: %s\n", caption.c_str(), text.c_str());
    std::fflush(stderr);
    switch (buttons) {
      case MsgButtons::OkCancel: return MsgResult::Cancel;
      case MsgButtons::YesNo: return MsgResult::No;
      default: return MsgResult::Ok;
    }
  };
  // A box or dialog that is open now answers as if dismissed, so its caller goes on and the
  // close is not held up behind it.
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (auto* dialog = qobject_cast<QDialog*>(widget); dialog && dialog->isVisible())
      dialog->reject();
  menu->hide();
  close();
}

void MainWindow::mouseMoveEvent(QMouseEvent* event) {
  // Qt picks the widget under the mouse by its rounded position: on a screen scaled by 2, the
  // right half of the view's last column (and the lower half of its last row) rounds to just
  // past the view, where the window has nothing, and the move comes here.
  const QPointF at = event->scenePosition();
  if (QRectF(viewBox->geometry()).contains(at)) viewBox->MouseAt(at);
  QWidget::mouseMoveEvent(event);
}

void MainWindow::closeEvent(QCloseEvent* event) {
  frameTimer->stop();
  QWidget::closeEvent(event);
}

void MainWindow::Tick() {
  Game& g = *game_;
  const TickResult& result = g.Tick();

  if (result.releaseFoodButtons)
    for (QToolButton* button : foodButtons) button->setChecked(false);
  viewBox->Show(&g.view.composed);
  if (g.controls.preview) {
    if (soundBox->isVisible()) soundBox->Show(&g.view.sound);
    if (diffBox->isVisible()) diffBox->Show(&g.view.diffView);
    if (envBox->isVisible()) envBox->Show(&g.view.envView);
  }
  if (result.cursorHidden != cursorHidden_) {
    cursorHidden_ = result.cursorHidden;
    viewBox->setCursor(cursorHidden_ ? Qt::BlankCursor : Qt::ArrowCursor);
  }
  if (g.controls.debugDown) {
    escapeCountLabel->setText(QStringLiteral("Escape : %1").arg(g.touchCounts().escapes));
    touchCountLabel->setText(QStringLiteral("Touch : %1").arg(g.touchCounts().touches));
    motionLevelLabel->setText(QString::fromStdString(result.motionLevelText));
  }
  // The boxes wait until this slot has returned, so the timer goes on under them.
  for (const Notice& notice : result.notices) Queue(notice);
}

void MainWindow::Queue(const Notice& notice, MsgButtons buttons,
                       std::function<void(MsgResult)> then) {
  queuedMessages_.push_back({notice, buttons, std::move(then)});
  // A queue being shown takes the new box after the open one; otherwise the queue is shown
  // once the event loop is back.
  if (showingQueued_ || showScheduled_) return;
  showScheduled_ = true;
  QMetaObject::invokeMethod(this, &MainWindow::ShowQueuedMessages, Qt::QueuedConnection);
}

MsgResult MainWindow::AskNow(const Notice& notice, MsgButtons buttons) {
  // Through dialogs_: after a signal the box goes to standard error instead.
  if (dialogs_.messageBox) return dialogs_.messageBox(notice.text, notice.caption, buttons);
  return MessageBox(notice.text, notice.caption, buttons);
}

MsgResult MainWindow::MessageBox(const std::string& text, const std::string& caption,
                                 MsgButtons buttons) {
  const auto box = NewMessageBox(QMessageBox::Information, QString::fromStdString(caption),
                                 QString::fromStdString(text), buttons, this);
  switch (box->exec()) {
    case QMessageBox::Ok: return MsgResult::Ok;
    case QMessageBox::Yes: return MsgResult::Yes;
    case QMessageBox::No: return MsgResult::No;
    default: return buttons == MsgButtons::YesNo ? MsgResult::No : MsgResult::Cancel;
  }
}

void MainWindow::ShowQueuedMessages() {
  showScheduled_ = false;
  if (showingQueued_) return;
  showingQueued_ = true;
  while (!queuedMessages_.empty()) {
    QueuedBox box = std::move(queuedMessages_.front());
    queuedMessages_.pop_front();
    const MsgResult answer = AskNow(box.notice, box.buttons);
    // The command goes on only now, with the box closed; what it hands back joins the queue.
    if (box.then) box.then(answer);
  }
  showingQueued_ = false;
}

}  // namespace pumo
