// A streaming writer of XML. Names, values and texts go out byte for byte: nothing is escaped, and
// no declaration, line break or indentation is added.
#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vorx {

// The writers here answer kXmlOk or another value for a failure.
inline constexpr int kXmlOk = 0;
inline constexpr int kXmlFailed = 1;

class IXMLRawDataSink {
 public:
  virtual ~IXMLRawDataSink() = default;

  virtual int Write(std::string_view bytes) = 0;
  // The bytes written so far.
  virtual uint32_t GetCount() const = 0;
};

// A file in text mode.
class CXMLFILEDataSink : public IXMLRawDataSink {
 public:
  // Creates or empties the file. When that fails, so does every write.
  explicit CXMLFILEDataSink(std::u16string_view path);
  // Takes the stream over.
  explicit CXMLFILEDataSink(std::FILE* stream) : stream_(stream), failed_(!stream) {}
  ~CXMLFILEDataSink() override { Close(); }
  CXMLFILEDataSink(const CXMLFILEDataSink&) = delete;
  CXMLFILEDataSink& operator=(const CXMLFILEDataSink&) = delete;

  int Write(std::string_view bytes) override;
  uint32_t GetCount() const override { return count_; }
  // Answers whether everything reached the file, end tags included.
  int Close();

 private:
  std::FILE* stream_;
  uint32_t count_ = 0;
  bool failed_;
};

// Written in the order of the keys; of a key given twice the last value counts.
using XmlAttributes = std::vector<std::pair<std::string, std::string>>;

// An element. It writes its end when it is destroyed, which must be before its parent is.
class IXMLDumper {
 public:
  virtual ~IXMLDumper() = default;

  // These two refuse while a child is open.
  virtual std::unique_ptr<IXMLDumper> CreateChild(std::string_view name,
                                                  const XmlAttributes& attributes = {}) = 0;
  virtual int WriteText(std::string_view text) = 0;
};

class CXMLDumper : public IXMLDumper {
 public:
  // A root element. The sink must outlive it.
  CXMLDumper(IXMLRawDataSink& sink, std::string_view name, const XmlAttributes& attributes = {});
  ~CXMLDumper() override;
  CXMLDumper(const CXMLDumper&) = delete;
  CXMLDumper& operator=(const CXMLDumper&) = delete;

  std::unique_ptr<IXMLDumper> CreateChild(std::string_view name,
                                          const XmlAttributes& attributes = {}) override;
  int WriteText(std::string_view text) override;

 private:
  int Start();
  int WriteOpeningTag(std::string_view ending);

  IXMLRawDataSink& sink_;
  const std::string name_;
  std::map<std::string, std::string> attributes_;
  CXMLDumper* parent_ = nullptr;
  bool started_ = false;
  bool has_open_child_ = false;
};

}  // namespace vorx
