// Temporary: lets the program link until the diary reader lands; every diary reads as missing.
#include "diary/diary_reader.h"

namespace pumo {

DiaryPage ReadDiary(const std::string&, DiaryRange, long long, int) {
  DiaryPage page;
  page.status = DiaryPage::Status::Missing;
  return page;
}

bool ExportDiaryCsv(const std::string&, const std::string&, std::string* error) {
  if (error) *error = "not yet";
  return false;
}

}  // namespace pumo
