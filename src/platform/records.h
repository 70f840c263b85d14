// Reading and writing the values of one unformatted record. A read takes its
// values from the start of the next record and passes over the rest of it;
// asking for more bytes than the record holds is an input failure
// (kIoShortRecord), never a crash. Values are little-endian.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text.h"
#include "platform/units.h"

namespace tna {

class RecordIn {
 public:
  // Reads the next record of unit; status() tells the outcome. A RecordIn from
  // which nothing is taken passes over one record.
  explicit RecordIn(int unit) { status_ = unit_read_record(unit, buf_); }

  int status() const { return status_; }
  bool ok() const { return status_ == 0; }
  std::size_t size() const { return buf_.size(); }
  std::size_t remaining() const { return status_ == 0 ? buf_.size() - pos_ : 0; }

  RecordIn& bytes(void* dst, std::size_t n) {
    if (status_ != 0) return *this;
    if (n > buf_.size() - pos_) {
      status_ = kIoShortRecord;
      return *this;
    }
    if (n) std::memcpy(dst, buf_.data() + pos_, n);
    pos_ += n;
    return *this;
  }
  RecordIn& get(std::int32_t& v) { return bytes(&v, 4); }
  RecordIn& get(double& v) { return bytes(&v, 8); }
  RecordIn& get(float& v) { return bytes(&v, 4); }
  RecordIn& text(char* dst, std::size_t n) { return bytes(dst, n); }
  template <std::size_t N>
  RecordIn& get(Text<N>& t) { return bytes(t.c, N); }
  template <class T>
  RecordIn& array(T* dst, std::size_t n) {
    // Guard the byte count against overflow before multiplying.
    if (status_ == 0 && n > (buf_.size() - pos_) / sizeof(T) + 1) {
      status_ = kIoShortRecord;
      return *this;
    }
    return bytes(dst, n * sizeof(T));
  }

 private:
  std::vector<unsigned char> buf_;
  std::size_t pos_ = 0;
  int status_ = 0;
};

class RecordOut {
 public:
  RecordOut& bytes(const void* src, std::size_t n) {
    const auto* p = static_cast<const unsigned char*>(src);
    buf_.insert(buf_.end(), p, p + n);
    return *this;
  }
  RecordOut& put(std::int32_t v) { return bytes(&v, 4); }
  RecordOut& put(double v) { return bytes(&v, 8); }
  RecordOut& put(float v) { return bytes(&v, 4); }
  RecordOut& text(std::string_view s, std::size_t n) {
    std::string t = padded(s, n);
    return bytes(t.data(), n);
  }
  template <std::size_t N>
  RecordOut& put(const Text<N>& t) { return bytes(t.c, N); }
  template <class T>
  RecordOut& array(const T* src, std::size_t n) { return bytes(src, n * sizeof(T)); }

  const std::vector<unsigned char>& data() const { return buf_; }
  int write(int unit) const { return unit_write_record(unit, buf_.data(), buf_.size()); }

 private:
  std::vector<unsigned char> buf_;
};

}  // namespace tna
