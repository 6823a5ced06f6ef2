/*
 * Declares the economy registration function; the forward declaration suffices for a reference.
 */
#pragma once

namespace corvel {

class ComponentRegistry;

void RegisterEconomyComponents(ComponentRegistry& registry);

}  // namespace corvel
