#include "foundation/product/product_config.h"

#include <tinyxml.h>

#include "foundation/product/product_tables.h"
#include "platform/process.h"
#include "platform/unicode.h"
#include "support/text/xml_file.h"

namespace vorx {
namespace {

using enum ProductErrorArea;
using platform::kErrorInvalidData;
using platform::RegistryRights;

std::optional<uint32_t> IdOf(const TiXmlElement& element) {
  int id = 0;
  if (element.QueryIntAttribute("id", &id) != TIXML_SUCCESS) return std::nullopt;
  return id;
}

std::u16string OptionalAttribute(const TiXmlElement& element, const char* name) {
  const char* value = element.Attribute(name);
  return value ? FromUtf8(value) : std::u16string();
}

std::u16string RequiredAttribute(const TiXmlElement* element, const char* name) {
  if (!element || !name) throw CVorxSXSError(kErrorInvalidData, TableContent);
  if (!element->Attribute(name)) throw CVorxSXSError(kErrorInvalidBlock, TableContent);
  return OptionalAttribute(*element, name);
}

// The first child with that tag and the name or, when no name is given, the id.
const TiXmlElement* FindChild(const TiXmlElement* parent, const char* tag, uint32_t id,
                              std::u16string_view name = {}) {
  const TiXmlElement* child = parent ? parent->FirstChildElement(tag) : nullptr;
  for (; child; child = child->NextSiblingElement(tag)) {
    if (name.empty() ? IdOf(*child) == id : OptionalAttribute(*child, "name") == name) break;
  }
  return child;
}

// Null for a value outside the enumeration.
const char* NameOf(auto value, std::initializer_list<const char*> names) {
  const auto index = static_cast<size_t>(value);
  return index < names.size() ? names.begin()[index] : nullptr;
}

}  // namespace

ProductConfig::ProductConfig(bool may_write) : may_write_(may_write) {}

ProductConfig::~ProductConfig() = default;

void ProductConfig::LoadConfigTable(ConfigTable table) {
  if (document_) return;
  const char* const text = NameOf(table, {kProductTable, kModuleTable});
  if (!text) throw CVorxSXSError(platform::kErrorFileNotFound, NothingLoaded);
  auto document = std::make_unique<TiXmlDocument>();
  document->Parse(text, nullptr, TIXML_ENCODING_UTF8);
  if (document->Error()) throw CVorxSXSError(kErrorInvalidData, TableContent);
  document_ = std::move(document);
}

const TiXmlElement* ProductConfig::Root() const {
  if (!document_) throw CVorxSXSError(kErrorInvalidData, NothingLoaded);
  return document_->FirstChildElement("VORX");
}

const TiXmlElement& ProductConfig::Line() const {
  if (!line_) throw CVorxSXSError(kErrorInvalidData, NothingLoaded);
  return *line_;
}

void ProductConfig::FindProductLine(uint32_t id, std::u16string_view name) {
  if (id != kLineByName) name = {};
  for (const TiXmlElement* generation = Root()->FirstChildElement("GENERATION"); generation;
       generation = generation->NextSiblingElement("GENERATION")) {
    if (const TiXmlElement* line = FindChild(generation, "PRODUCT-LINE", id, name)) {
      line_ = line;
      generation_id_ = IdOf(*generation).value_or(-1);
      return;
    }
  }
  throw CVorxSXSError(kErrorNoSuchRow, TableContent);
}

void ProductConfig::SelectLine(uint32_t line_id) {
  LoadConfigTable(ConfigTable::Products);
  FindProductLine(line_id);
}

std::u16string ProductConfig::GetRegistrySectionValue(const char* element_name, Hive hive) const {
  return RequiredAttribute(Line().FirstChildElement(element_name),
                           NameOf(hive, {nullptr, "HKLM", "HKCU"}));
}

std::u16string ProductConfig::GetFolderValue(ProductFolder folder) const {
  return RequiredAttribute(
      Line().FirstChildElement("FOLDERS"),
      NameOf(folder, {"ALLUSERS", "CURRENTUSER", "SHARED-FOR-ALL", "SHARED-FOR-GENERATION"}));
}

ApplicationPlaces ProductConfig::FindApplication(ApplicationRef application) const {
  const TiXmlElement* row = FindChild(&Line(), "APPLICATION", application.id, application.name);
  if (!row) throw CVorxSXSError(kErrorNoSuchRow, TableContent);
  return {OptionalAttribute(*row, "subkey"), OptionalAttribute(*row, "folder")};
}

std::u16string ProductConfig::GetApplicationName(uint32_t application_id, uint32_t line_id) {
  SelectLine(line_id);
  const TiXmlElement* row = FindChild(line_, "APPLICATION", application_id);
  return row ? OptionalAttribute(*row, "name") : std::u16string();
}

uint32_t ProductConfig::GetApplicationId(std::u16string_view application_name, uint32_t line_id) {
  SelectLine(line_id);
  const TiXmlElement* row = FindChild(line_, "APPLICATION", 0, application_name);
  return row ? IdOf(*row).value_or(0) : 0;
}

std::u16string ProductConfig::GetRegistryPath(Hive hive, RegistrySection section, uint32_t line_id,
                                              ApplicationRef application) {
  using enum RegistrySection;
  SelectLine(line_id);
  if (section == Application) return GetApplicationPath(hive, application);
  if (line_id == kLegacyProductLine &&
      (section == SharedForLines || section == SharedForApplications)) {
    section = SharedForAll;
  }
  const char* const element =
      NameOf(section, {"REGISTRY-SHARED-FOR-ALL", "REGISTRY-SHARED-FOR-LINES",
                       "REGISTRY-SHARED-FOR-APPLICATIONS", "REGISTRY-INSTALLATION"});
  if (!element) throw CVorxSXSError(platform::kErrorInvalidFunction, Request);
  return GetRegistrySectionValue(element, hive);
}

std::u16string ProductConfig::GetApplicationPath(Hive hive, ApplicationRef application) const {
  const std::u16string root = GetRegistrySectionValue("REGISTRY-APPLICATIONS", hive);
  std::u16string name;
  if (application.id == 0)
    name = application.name.empty() ? GetOwnApplicationName() : application.name;
  if (name == kApplicationsRoot.name) return root;
  const std::u16string subkey = FindApplication({application.id, name}).subkey;
  if (subkey.empty()) throw CVorxSXSError(platform::kErrorPathNotFound, NoSubKey);
  return JoinKeyPath(root, subkey);
}

ProductRegistryKey ProductConfig::OpenProductRegistryKey(Hive hive, RegistryRights rights,
                                                         RegistrySection section, uint32_t line_id,
                                                         ApplicationRef application) {
  std::u16string path = GetRegistryPath(hive, section, line_id, application);
  if (generation_id_ != kCurrentGeneration && !may_write_) {
    rights &= ~(RegistryRights::SetValue | RegistryRights::CreateSubKey);
  }
  return {hive, std::move(path), rights};
}

std::u16string ProductConfig::FindModuleFileName(uint32_t module_id) const {
  const TiXmlElement* row = FindChild(Root(), "MODULE", module_id);
  if (!row) throw CVorxSXSError(kErrorNoSuchRow, TableContent);
  return RequiredAttribute(row, "win");
}

std::u16string ProductConfig::GetOwnApplicationName() {
  const std::u16string program = platform::GetProgramPath();
  if (program.empty()) throw CVorxSXSError(platform::kErrorNotEnoughMemory, Request);
  TiXmlDocument manifest;
  if (!LoadXmlFile(program + u".manifest", manifest)) {
    throw CVorxSXSError(platform::kErrorFileNotFound, TableContent);
  }
  const TiXmlHandle assembly = TiXmlHandle(&manifest).FirstChildElement("assembly");
  return RequiredAttribute(assembly.FirstChildElement("assemblyIdentity").ToElement(), "name");
}

}  // namespace vorx
