#pragma once

#include "persistence/RegistryDocument.h"

#include <string>
#include <string_view>

// The settings file in registry-export text syntax:
//
//   Windows Registry Editor Version 5.00
//
//   [HKEY_CURRENT_USER\Software\Veldrin\RX58Manager\ChanelSetup]
//   "CurrentChanel"=dword:00000000
//   "ComPortName"="COM1"
//   "Path"=hex(2):25,00,...        expandable text, UTF-16LE
//   "StartInterval"=hex:00,00,...  binary
namespace persistence {

// What a file's text gave: the document, and whether anything in it was
// passed over as damaged (then the file must not be rewritten before it is
// kept aside: what could not be read is still the user's).
struct RegistryParse {
    RegistryDocument Document;
    bool Damaged = false;
};

// Reads what can be trusted: a line that does not parse, a value before any
// key, a value under a malformed key header and a last line without its
// line end (a file cut short) are passed over and mark the text damaged;
// the rest is kept. Takes UTF-8 (with or without its byte order mark) and
// the registry editor's default export, UTF-16LE with its byte order mark.
RegistryParse ParseRegistryFile(std::string_view bytes);

// The document alone.
RegistryDocument ParseRegistryText(std::string_view text);

// The file text of a document; ParseRegistryText gives the document back.
std::string FormatRegistryText(const RegistryDocument& document);

} // namespace persistence
