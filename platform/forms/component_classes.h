#pragma once
// The component classes a stored description may name.
#include "component.h"

#include <memory>
#include <string>

// A new component of the named class, or null when there is no such class.
std::unique_ptr<TComponent> CreateComponentOfClass(const std::string& className);
