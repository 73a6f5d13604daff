#pragma once

// Reads an XML document with expat, for tests that check a rewritten
// database is still one an XML reader accepts: the elements in document
// order with their attributes decoded, or the parser's error.

#include <expat.h>
#include <fmt/format.h>

#include <map>
#include <string>
#include <vector>

#include "core/result.h"

namespace velmaris::virtualdj {

struct XmlElement {
  std::string name;
  std::map<std::string, std::string> attributes;
};

inline Result<std::vector<XmlElement>> read_xml(const std::string& document) {
  std::vector<XmlElement> elements;
  XML_Parser parser = XML_ParserCreate("UTF-8");
  XML_SetUserData(parser, &elements);
  XML_SetStartElementHandler(parser, [](void* data, const XML_Char* name, const XML_Char** attributes) {
    XmlElement element{name, {}};
    for (int i = 0; attributes[i] != nullptr; i += 2) element.attributes[attributes[i]] = attributes[i + 1];
    static_cast<std::vector<XmlElement>*>(data)->push_back(std::move(element));
  });
  const bool parsed = XML_Parse(parser, document.data(), static_cast<int>(document.size()), 1) == XML_STATUS_OK;
  const std::string error = parsed ? ""
                                   : fmt::format("{} at line {} column {}", XML_ErrorString(XML_GetErrorCode(parser)),
                                                 XML_GetCurrentLineNumber(parser), XML_GetCurrentColumnNumber(parser));
  XML_ParserFree(parser);
  if (!parsed) return Err(error);
  return elements;
}

}  // namespace velmaris::virtualdj
