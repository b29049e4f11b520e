#pragma once
// The attributes of every element of one name in an XML text, in document
// order. Enough for a manifest, whose values hold no entities.
#include <map>
#include <string>
#include <vector>

std::vector<std::map<std::string, std::string>> ElementAttributes(const std::string& xml,
                                                                  const std::string& element);
