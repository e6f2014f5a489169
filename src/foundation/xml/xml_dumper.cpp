/*
 * Writes XML elements straight to a sink as they are built, holding back only the opening tag.
 * That tag goes out with the first text or child, or in the destructor as an empty element. An
 * open child blocks its parent until it is destroyed, which keeps the tags nested.
 */
#include "foundation/xml/xml_dumper.h"

#include "platform/file.h"

namespace vorx {

CXMLFILEDataSink::CXMLFILEDataSink(std::u16string_view path)
    : CXMLFILEDataSink(platform::CreateTextStream(path)) {}

// A short write sets failed_ for good, so Close() reports it even if the caller ignored the result
// here.
int CXMLFILEDataSink::Write(std::string_view bytes) {
  if (!stream_) return kXmlFailed;
  if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), stream_) != bytes.size()) {
    failed_ = true;
    return kXmlFailed;
  }
  count_ += static_cast<uint32_t>(bytes.size());
  return kXmlOk;
}

int CXMLFILEDataSink::Close() {
  if (stream_) {
    // Not every runtime's fclose() tells of a failed flush.
    failed_ |= std::fflush(stream_) != 0 || std::ferror(stream_);
    // Clearing stream_ lets the destructor call Close() again without closing twice; later writes
    // fail.
    failed_ |= std::fclose(std::exchange(stream_, nullptr)) != 0;
  }
  return failed_ ? kXmlFailed : kXmlOk;
}

CXMLDumper::CXMLDumper(IXMLRawDataSink& sink, std::string_view name,
                       const XmlAttributes& attributes)
    : sink_(sink), name_(name) {
  for (const auto& [key, value] : attributes) attributes_[key] = value;
}

CXMLDumper::~CXMLDumper() {
  if (started_) {
    sink_.Write("</" + name_ + ">");
  } else {
    WriteOpeningTag("/>");
  }
  if (parent_) parent_->has_open_child_ = false;
}

std::unique_ptr<IXMLDumper> CXMLDumper::CreateChild(std::string_view name,
                                                    const XmlAttributes& attributes) {
  if (has_open_child_) return nullptr;
  Start();
  auto child = std::make_unique<CXMLDumper>(sink_, name, attributes);
  // Lets the child's destructor unlock this element, which must still exist then.
  child->parent_ = this;
  has_open_child_ = true;
  return child;
}

int CXMLDumper::WriteText(std::string_view text) {
  if (has_open_child_) return kXmlFailed;
  const int result = Start();
  return result != kXmlOk ? result : sink_.Write(text);
}

// Marks the element as started even if writing the tag fails, so the tag is tried once. Empty text
// starts it too, giving <a></a> instead of <a/>.
int CXMLDumper::Start() { return std::exchange(started_, true) ? kXmlOk : WriteOpeningTag(">"); }

int CXMLDumper::WriteOpeningTag(std::string_view ending) {
  std::string tag = "<" + name_;
  for (const auto& [key, value] : attributes_) tag += " " + key + "=\"" + value + "\"";
  return sink_.Write(tag.append(ending));
}

}  // namespace vorx
