// Record and list readers of the model data base. Every length, piece count
// and position taken from the file is checked against the record and the
// target before a value is stored.
#include "run/mdb_reader.h"

#include <algorithm>
#include <string>
#include <type_traits>

#include "platform/edit.h"
#include "platform/records.h"
#include "platform/units.h"
#include "store/messages.h"
#include "store/run_files.h"

namespace tna {
namespace {

// The file name shown in an input-failure message: the unit's file name
// (as a 256-character text), from after the first "]" when
// `after_bracket`, up to the character before the first blank.
std::string shown_file_name(std::int32_t unit, bool after_bracket) {
  std::string name = padded(unit_file_name(unit), 256);
  std::string_view s(name);
  if (after_bracket) {
    if (const auto b = s.find(']'); b != std::string_view::npos) s.remove_prefix(b + 1);
  }
  return std::string(s.substr(0, s.find(' ')));
}

// The "File input error" box of a record reader, then the unrecoverable-error
// banner: the run ends here.
[[noreturn]] void input_failure(std::string_view routine, std::int32_t unit, int io_status) {
  const std::string label(kIoRunTimeLabel);
  std::string text;
  if (routine == "Dbqrdd") {
    text = "File input error has occurred@Reading double precision data from the model data file@Try pre-processing "
           "again@File name = \"" +
           shown_file_name(unit, false) + "\",  Unit no.=" + edit_I(unit, 3) + ",  " + label +
           " I/O error =" + edit_I(io_status, 4) + "<NL>For an explanation: see your " + label + " Manual";
    text = padded(text, 300);
  } else {
    text = "File input error has occurred@File name = \"" + shown_file_name(unit, true) + "\",  Unit no.=" +
           edit_I(unit, 3) + ",  " + label + " I/O error =" + edit_I(io_status, 4) + std::string(13, ' ') +
           "For an explanation: see your " + label + " Manual";
    text = padded(text, 200);
  }
  ERRNEW(trim_right(text), 1, 1, routine);
  ERROR(routine);
}

// Reads n values of T from the start of the next record into values(1..n).
template <class T>
void read_values(std::string_view routine, std::int32_t n, std::int32_t unit, Slice1<T> values,
                 std::int32_t& status) {
  status = 0;
  const std::int64_t k = std::max<std::int32_t>(n, 0);
  RecordIn in(unit);
  // A target smaller than the read would be overrun: refuse it like a short record.
  if (in.ok() && k > values.size()) {
    input_failure(routine, unit, kIoShortRecord);
  }
  if (k > 0) in.array(values.data(), static_cast<std::size_t>(k));
  if (!in.ok()) input_failure(routine, unit, in.status());
}

// One list header: number, kind, length (the fourth integer is not read).
struct ListHeader {
  std::int32_t number = 0;
  std::int32_t kind = 0;
  std::int32_t length = 0;
};

ListHeader read_header(std::int32_t unit, std::int32_t& status) {
  Array1<std::int32_t> h(4);
  DBQRII(4, unit, h.all(), status);
  return ListHeader{h(1), h(2), h(3)};
}

// The loop shared by SCOMII and SCOMDD: a plain list is one piece; a split
// list is a kind-7 header, its piece count and the pieces numbered 1..N.
// values_of(length) is the number of values a piece of that length holds.
template <class T, class ValuesOf>
void read_numeric_list(std::string_view routine, bool guarded, std::int64_t offset, std::int64_t capacity,
                       std::int32_t list, std::int32_t unit, Slice1<T> values, std::int64_t& count,
                       std::int32_t& status, ValuesOf values_of) {
  status = 0;
  count = 0;
  // Never store beyond the target, whatever capacity the caller names.
  const std::int64_t room = std::min<std::int64_t>(capacity, values.size());
  std::int64_t next = offset + 1;
  std::int64_t pieces_expected = 1;
  std::int64_t pieces_read = 0;
  std::int32_t expected_number = list;
  LoopGuard guard(routine);
  while (pieces_read < pieces_expected && status == 0) {
    if (guarded) guard.tick();
    const ListHeader h = read_header(unit, status);
    if (h.number != expected_number || h.kind < 0) {
      status = 1;
    } else if (h.kind == kSplitListKind) {
      Array1<std::int32_t> pieces(1);
      DBQRII(1, unit, pieces.all(), status);
      pieces_expected = pieces(1);
      expected_number = 1;
    } else if (h.length < 0) {
      status = 1;  // a negative length would move the next position backwards
    } else {
      const std::int64_t n = values_of(h.length);
      if (offset < 0 || room < next - 1 + n) {
        status = 2;
      } else {
        if (n < 1) {
          DBQRSK(1, unit, status);
        } else if constexpr (std::is_same_v<T, double>) {
          DBQRDD(static_cast<std::int32_t>(n), unit, values.slice(next, n), status);
        } else {
          DBQRII(static_cast<std::int32_t>(n), unit, values.slice(next, n), status);
        }
        next += n;
        count += n;
        pieces_read += 1;
        expected_number += 1;
      }
    }
  }
}

}  // namespace

void DBQRII(std::int32_t n, std::int32_t unit, Slice1<std::int32_t> values, std::int32_t& status) {
  read_values("DBQRII", n, unit, values, status);
}

void DBQRDD(std::int32_t n, std::int32_t unit, Slice1<double> values, std::int32_t& status) {
  read_values("Dbqrdd", n, unit, values, status);
}

void DBQRZZ(std::int32_t n, std::int32_t unit, std::int32_t w, Slice1<char> texts, std::int32_t& status) {
  const std::int64_t chars = static_cast<std::int64_t>(std::max<std::int32_t>(n, 0)) * std::max<std::int32_t>(w, 0);
  if (chars > INT32_MAX) input_failure("DBQRZZ", unit, kIoShortRecord);
  read_values("DBQRZZ", static_cast<std::int32_t>(chars), unit, texts, status);
}

void DBQRSK(std::int32_t n, std::int32_t unit, std::int32_t& status) {
  status = 0;
  LoopGuard guard("DBQRSK");
  for (std::int32_t i = 1; i <= n; ++i) {
    guard.tick();
    status = 0;
    RecordIn in(unit);
    if (!in.ok()) input_failure("DBQRSK", unit, in.status());
  }
}

void DBQRMK(std::int32_t unit, std::int32_t& found, std::int32_t& status) {
  found = 0;
  status = 0;
  std::int32_t v[4] = {};
  RecordIn in(unit);
  in.array(v, 4);
  if (!in.ok()) input_failure("DBQRMK", unit, in.status());
  if (v[0] == -1 && v[1] == 0 && v[2] == 0 && v[3] == 0) {
    found = 1;
  } else {
    status = v[0];
  }
}

void SCOMII(std::int64_t offset, std::int64_t capacity, std::int32_t list, std::int32_t unit,
            Slice1<std::int32_t> values, std::int64_t& count, std::int32_t& status) {
  read_numeric_list("SCOMII", true, offset, capacity, list, unit, values, count, status,
                    [](std::int32_t length) { return std::int64_t{length}; });
}

void SCOMDD(std::int64_t offset, std::int64_t capacity, std::int32_t list, std::int32_t unit, Slice1<double> values,
            std::int64_t& count, std::int32_t& status) {
  // Its passes are bounded by the piece count; no pass counter of its own.
  read_numeric_list("SCOMDD", false, offset, capacity, list, unit, values, count, status,
                    [](std::int32_t length) { return std::int64_t{length / 2}; });
}

void SCOMZZ(std::int64_t offset, std::int64_t capacity, std::int32_t list, std::int32_t unit, std::int32_t w,
            Slice1<char> texts, std::int64_t& count, std::int32_t& status) {
  status = 0;
  count = 0;
  const ListHeader h = read_header(unit, status);
  if (h.number != list || h.kind > 0 || h.length < 0 || w < 1) {
    status = 1;
    return;
  }
  count = (std::int64_t{h.length} + w - 1) / w;
  const std::int64_t room = std::min<std::int64_t>(capacity, texts.size() / w);
  if (offset < 0 || room < offset + count) {
    status = 2;
    return;
  }
  if (count < 1) {
    DBQRSK(1, unit, status);
  } else {
    DBQRZZ(static_cast<std::int32_t>(count), unit, w, texts.slice(offset * w + 1, count * w), status);
  }
}

void SCOMSK(const Array2<std::int32_t>& directory, std::int32_t first, std::int32_t last, std::int32_t unit,
            std::int32_t& status) {
  std::int32_t records = 0;
  LoopGuard guard("SCOMSK");
  const std::int64_t lists = directory.extent2();
  for (std::int64_t l = std::max<std::int64_t>(first, 1); l <= std::min<std::int64_t>(last, lists); ++l) {
    guard.tick();
    if (directory.extent1() >= 2 && directory(2, l) != 0) records += 2;
  }
  DBQRSK(records, unit, status);
}

void SMODCH(std::string_view name, std::int32_t& exists, std::int32_t& status) {
  exists = 0;
  Array1<Text<32>> files(1);
  SFLNAM(name, 1, files, status);
  if (status != 0) {
    status = 1;
    return;
  }
  const std::string_view file = files(1).view();
  bool there = false;
  SFLXST(&file, 1, there, status);
  exists = there ? 1 : 0;
}

void SOPEXT(std::string_view name, std::int32_t unit, std::int32_t& status) {
  Array1<Text<30>> files(1);
  SFLNAM(name, 1, files, status);
  if (status != 0) {
    status = -1;
    return;
  }
  SOPSQ(files(1).view(), "UNFORMATTED", "OLD", unit, status);
}

}  // namespace tna
