// Where an application of the product family keeps its files and its settings.
#pragma once

#include <memory>

#include "foundation/product/product_registry_key.h"

class TiXmlDocument;
class TiXmlElement;

namespace vorx {

enum class ConfigTable { Products = 0, Modules = 1 };

enum class ProductFolder { AllUsers, CurrentUser, SharedForAll, SharedForGeneration };

enum class RegistrySection {
  SharedForAll,
  SharedForLines,
  SharedForApplications,
  Installation,
  Application,
};

// An application of a product line, by its id or else by its name. With neither it is the host.
struct ApplicationRef {
  uint32_t id = 0;
  std::u16string_view name;
};
// Stands for the key under which all applications have theirs.
constexpr ApplicationRef kApplicationsRoot = {.name = u"APPLICATIONSROOT"};

struct ApplicationPlaces {
  std::u16string subkey;
  std::u16string folder;
};

// Look-ups in one of the built-in tables. Every failure throws CVorxSXSError. An object belongs to
// one thread.
class ProductConfig {
 public:
  static constexpr uint32_t kLineByName = 0xFFFFFFFF;

  // Unless `may_write`, the keys of older generations are handed out for reading only.
  explicit ProductConfig(bool may_write = false);
  ~ProductConfig();

  // Does nothing when the object has a table already, whichever that is.
  void LoadConfigTable(ConfigTable table);
  // Makes a line of the product table the current one.
  void FindProductLine(uint32_t id, std::u16string_view name = {});

  // These ask about the current line.
  std::u16string GetRegistrySectionValue(const char* element_name, Hive hive) const;
  std::u16string GetFolderValue(ProductFolder folder) const;
  ApplicationPlaces FindApplication(ApplicationRef application) const;

  // These load the product table and make the line current. An unknown application has the empty
  // name and the id 0.
  std::u16string GetApplicationName(uint32_t application_id, uint32_t line_id);
  uint32_t GetApplicationId(std::u16string_view application_name, uint32_t line_id);
  std::u16string GetRegistryPath(Hive hive, RegistrySection section, uint32_t line_id,
                                 ApplicationRef application = {});
  ProductRegistryKey OpenProductRegistryKey(Hive hive, platform::RegistryRights rights,
                                            RegistrySection section, uint32_t line_id,
                                            ApplicationRef application = {});

  // The Windows name of a module of the module table.
  std::u16string FindModuleFileName(uint32_t module_id) const;

  // The name that the host program gives itself in the manifest beside it.
  static std::u16string GetOwnApplicationName();

 private:
  const TiXmlElement* Root() const;
  const TiXmlElement& Line() const;
  void SelectLine(uint32_t line_id);
  std::u16string GetApplicationPath(Hive hive, ApplicationRef application) const;

  const bool may_write_;
  std::unique_ptr<TiXmlDocument> document_;
  const TiXmlElement* line_ = nullptr;
  int32_t generation_id_ = -1;
};

}  // namespace vorx
