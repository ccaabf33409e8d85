// The copy-data channel's records as a peer's byte stream: cut into records without reading beyond
// what arrived, and each record's text read as the menu reads a notification.
#include <string>

#include "engine/notifications.h"
#include "fuzzCheck.h"
#include "platform/copyData.h"

using platform::CopyDataEndpoint;
using platform::CopyDataRecord;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A copy the exact size of the input, so that a read beyond what arrived is caught.
  const std::string received(reinterpret_cast<const char*>(data), size);
  std::string_view rest = received;
  for (;;) {
    const CopyDataRecord r = platform::parseCopyDataRecord(rest);
    if (r.status == CopyDataRecord::Status::refused) {
      FUZZ_CHECK(r.cbData > CopyDataEndpoint::maxRecordBytes);
      break;
    }
    if (r.status == CopyDataRecord::Status::incomplete) {
      FUZZ_CHECK(rest.size() < 8 || rest.size() - 8 < r.cbData);
      break;
    }
    FUZZ_CHECK(r.size == 8 + size_t(r.cbData) && r.size <= rest.size());
    FUZZ_CHECK(r.bytes.size() == r.cbData && r.bytes.data() == rest.data() + 8);
    const std::string text = notificationText(r.bytes);
    FUZZ_CHECK(text.size() <= 99 && text.find('\0') == std::string::npos);
    const EngineNotice notice = classifyNotification(text);
    if (notice != EngineNotice::other) FUZZ_CHECK(r.bytes.substr(0, text.size()) == text);
    rest.remove_prefix(r.size);
  }
  return 0;
}
