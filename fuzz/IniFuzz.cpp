// MyIni: parse, serialise, parse again gives the same document.

#include <string>

#include "Properties.h"
#include "config/MyIni.h"

namespace Zorv::Fuzz {

void iniRoundTrip(std::string_view input) {
    const MyIni::Document first = MyIni::parse(std::string(input));
    const std::string text = MyIni::serialise(first);
    const MyIni::Document again = MyIni::parse(text);
    // The unnamed section is never written, so it is never read back.
    MyIni::Document named = first;
    named.erase("");
    if (again != named) fail("ini: parse(serialise(parse(x))) differs from parse(x)");
    if (MyIni::serialise(again) != text) fail("ini: the normal form does not serialise to itself");
}

}  // namespace Zorv::Fuzz
