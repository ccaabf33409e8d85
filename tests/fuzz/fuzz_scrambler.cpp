// The progress record's scrambler: any stored text decodes without fault, whatever numbers made it, and
// whatever is scrambled decodes back to itself.
#include <fuzzer/FuzzedDataProvider.h>

#include <string>

#include "fuzzCheck.h"
#include "singleplayer/singleRecord.h"
#include "singleplayer/uEncrypt.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view stored(reinterpret_cast<const char*>(data), size);
  // A damaged or edited record is read as some text, and the record reader makes of it sets or nothing.
  if (const auto sets = parseSingleStatus(decryptString(stored))) {
    FUZZ_CHECK(parseSingleStatus(singleStatusText(*sets)) == sets);
  }

  FuzzedDataProvider in(data, size);
  const ScramblerKey key{in.ConsumeIntegral<std::uint16_t>(), in.ConsumeIntegral<std::uint16_t>(),
                         in.ConsumeIntegral<std::uint16_t>()};
  const std::string plain = in.ConsumeRemainingBytesAsString();
  (void)decryptStringWith(plain, key);
  const std::string scrambled = encryptStringWith(plain, key);
  // A settings value: the Base64 letters only, so no blank, quote or line break can change it.
  FUZZ_CHECK(scrambled.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/") ==
             std::string::npos);
  FUZZ_CHECK(decryptStringWith(scrambled, key) == plain);
  FUZZ_CHECK(decryptString(encryptString(plain)) == plain);
  return 0;
}
