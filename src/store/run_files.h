// Run files, date and time: the run-file names built from the model name,
// the existence test, opening and closing sequential files on units, the
// open-record text write, and the date and time texts.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/array1.h"
#include "platform/text.h"

namespace tna {

// The run-file extension table, entries 1 to 23.
extern const char* const kRunFileExtensions[23];

// Builds entries 1 to n of the table from the model name into files(1..n),
// texts of `length` characters each (files holds n * length characters).
void SFLNAM(std::string_view name, std::int32_t n, Slice1<char> files, std::int32_t length, std::int32_t& status);
template <std::size_t L>
void SFLNAM(std::string_view name, std::int32_t n, Array1<Text<L>>& files, std::int32_t& status) {
  SFLNAM(name, n, Slice1<char>(files.size() ? files(1).c : nullptr, files.size() * static_cast<std::int64_t>(L)),
         static_cast<std::int32_t>(L), status);
}
void SFLXST(const std::string_view* names, std::int32_t n, bool& exists, std::int32_t& status);
// Opens a sequential file on unit; a failure is shown in a SYSTEM ERROR box
// naming the file and, for a file of a kind that is not opened, what it is.
// read_back: the run reads back what it writes there, so only a regular
// file will do.
void SOPSQ(std::string_view name, std::string_view form, std::string_view state, std::int32_t unit,
           std::int32_t& status, bool read_back = false);
void SCLFIL(std::string_view state, std::int32_t unit, std::int32_t& status);
void WRITEH(std::int32_t unit, std::string_view text, std::int32_t& status);
std::string ZDAYDT();  // 17 characters
std::string ZDAYTM();  // 8 characters

}  // namespace tna
