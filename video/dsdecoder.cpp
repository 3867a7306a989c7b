#include "video/dsdecoder.h"

namespace pumo {

namespace {

class TDSDecoder : public FrameSource {
 public:
  explicit TDSDecoder(const CaptureRequest& request) : request_(request) {}
  void WaitUntilReady() override {}
  void CopyFrame(Bitmap&) override {}

 private:
  CaptureRequest request_;
};

}  // namespace

std::unique_ptr<FrameSource> OpenCapture(const CaptureRequest& request) {
  return std::make_unique<TDSDecoder>(request);
}

std::vector<std::string> ListVideoDevices() { return {}; }

}  // namespace pumo
