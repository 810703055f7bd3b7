// The content-file JSON reader: any bytes give a value or one error line
// that names the place; nothing throws.
#include "engine/json_file.h"
#include "fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  nlohmann::json j;
  std::string err = eng::ParseJsonText(fuzz::Text(data, size), "fuzz.json", j);
  if (!err.empty() && err.rfind("fuzz.json", 0) != 0) __builtin_trap();  // an error always names the file
  return 0;
}
