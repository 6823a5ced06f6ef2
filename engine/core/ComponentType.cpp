/*
 * Turns a mangled type name into the bare class name, or works on the raw name if demangling
 * fails.
 */
#include "engine/core/ComponentType.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace corvel {

std::string ShortTypeName(const std::type_info& type) {
  int status = 0;
  // __cxa_demangle allocates with malloc, hence free as the deleter.
  std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                   std::free);
  std::string name = (status == 0 && demangled) ? demangled.get() : type.name();
  // Drop namespaces, but keep template arguments intact.
  size_t end = name.find('<');
  // Searching back from the first '<' passes over any '::' in the arguments: a::Box<b::C> becomes
  // Box<b::C>.
  size_t cut = name.rfind("::", end == std::string::npos ? name.size() : end);
  if (cut != std::string::npos) name = name.substr(cut + 2);
  return name;
}

}  // namespace corvel
