// The album commands of the game: the folder question, the photograph and the folder itself.
#include "game/album.h"

#include <sys/stat.h>

#include <cerrno>

#include "base/datetime.h"
#include "game/game.h"
#include "game/jpeg.h"
#include "pet/safe_file.h"

namespace pumo {

namespace {

// The boxes' captions, looked up in the player's language when a box is made.
const char kPhotoCaption[] = PUMO_TRANSLATABLE("Album", "写真");
const char kAlbumCaption[] = PUMO_TRANSLATABLE("Album", "アルバムを開く");

// The folder as the player typed it, without the "/" the commands add.
std::string AsTyped(const std::string& folder) {
  return folder.size() > 1 && folder.back() == '/' ? folder.substr(0, folder.size() - 1) : folder;
}

}  // namespace

std::string PhotographName(double now) { return DateTimeStamp(now) + ".jpg"; }

AlbumFolder Game::GetAlbumFolder() {
  AlbumFolder album;
  if (!controls.albumDir.empty()) {
    album.path = controls.albumDir + "/";
    return album;
  }
  const Translate& lookUp = platform_.translate;
  album.question = Notice{
      lookUp("Album", PUMO_TRANSLATABLE("Album", "アルバムフォルダが未設定です。\n設定しますか？")),
      lookUp("Album", kAlbumCaption)};
  return album;
}

Photograph Game::TakePhotograph(const std::string& folder) {
  Photograph photo;
  // Exactly the picture on the view, clock and hand included: the frame the player saw, not
  // the next one, and taking it moves nothing on.
  photo.picture = view.composed;
  const Translate& lookUp = platform_.translate;
  const JpegResult jpeg = EncodeJpeg(photo.picture, kPhotographQuality);
  if (jpeg.bytes.empty()) {
    photo.error = ENOMEM;
    photo.notice = Notice{
        FillTemplate(lookUp("Album", PUMO_TRANSLATABLE("Album", "写真を作れませんでした。\n%1")),
                     {jpeg.error}),
        lookUp("Album", kPhotoCaption)};
    return photo;
  }
  // A game killed while it wrote a photograph left its temporary file; nobody else will ever
  // take it away, and it is not a picture the player can open.
  RemoveLeftoverTempsIn(folder, ".jpg");
  // One reading of the clock names the photograph and dates it in the diary.
  const double takenAt = platform_.now();
  const std::string name = PhotographName(takenAt);
  const std::string path = folder + name;
  // A temporary file beside it, flushed and renamed over the name: a crash or a full disk
  // leaves the old photograph of that second or none, never a broken one.
  const WriteResult written = ReplaceFile(path, jpeg.bytes.data(), jpeg.bytes.size());
  if (!written.ok()) {
    photo.error = written.error;
    photo.notice =
        Notice{FillTemplate(
                   lookUp("Album", PUMO_TRANSLATABLE("Album",
                                                     "写真を保存できませんでした。\n%1\n\n"
                                                     "アルバムフォルダ: %2\n"
                                                     "設定でアルバムフォルダを確かめてください。")),
                   {WriteFailureReason(written.error, platform_.translate), AsTyped(folder)}),
               lookUp("Album", kPhotoCaption)};
    return photo;
  }
  photo.path = path;
  diary_.Add(DiaryEventKind::Photograph, takenAt, 0, name);
  // Without a viewer the photograph would seem to go nowhere: say where it is.
  if (!platform_.openDocument(path))
    photo.notice =
        Notice{FillTemplate(lookUp("Album", PUMO_TRANSLATABLE("Album", "写真を保存しました。\n%1")),
                            {path}),
               lookUp("Album", kPhotoCaption)};
  return photo;
}

std::optional<Notice> Game::OpenAlbum(const std::string& folder) {
  // The file manager would fail out of sight on a folder that is not there.
  struct stat st {};
  const int error = ::stat(folder.c_str(), &st) != 0 ? errno : S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
  const Translate& lookUp = platform_.translate;
  if (error == ENOENT || error == ENOTDIR) {
    return Notice{FillTemplate(lookUp("Album", PUMO_TRANSLATABLE(
                                                   "Album",
                                                   "アルバムフォルダを開けませんでした。\n%1\n\n"
                                                   "アルバムフォルダ: %2\n"
                                                   "設定でアルバムフォルダを確かめてください。")),
                               {WriteFailureReason(error, platform_.translate), AsTyped(folder)}),
                  lookUp("Album", kAlbumCaption)};
  }
  if (platform_.openDocument(folder)) return std::nullopt;
  return Notice{
      FillTemplate(
          lookUp("Album", PUMO_TRANSLATABLE("Album",
                                            "アルバムフォルダを開けませんでした。\n"
                                            "次のフォルダをファイルマネージャーで開いてください。"
                                            "\n\n%1")),
          {AsTyped(folder)}),
      lookUp("Album", kAlbumCaption)};
}

}  // namespace pumo
