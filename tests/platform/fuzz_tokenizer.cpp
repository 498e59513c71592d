// Tokeniser, string table and path helpers on arbitrary text.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "vek_tokenizer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string line(reinterpret_cast<const char*>(data), size);
    const char* text = line.c_str();  // stops at the first NUL like any C line
    const size_t len = strlen(text);

    char** tokens = nullptr;
    const int32_t n = VEK_TokenizeLine(text, &tokens);
    if (n < 0 || !tokens)
        abort();
    for (int32_t i = 0; i < n; ++i) {
        if (!tokens[i] || strlen(tokens[i]) > len)
            abort();
        free(tokens[i]);
    }
    free(tokens);

    VEK_TokenList list{};
    if (VEK_TokenizeLineWithOffsets(text, &list) != n || list.count != n)
        abort();
    for (int32_t i = 0; i < n; ++i) {
        if (list.offsets[i] < 0 || static_cast<size_t>(list.offsets[i]) + strlen(list.tokens[i]) > len)
            abort();
    }
    VEK_FreeTokenList(&list);

    const int32_t last = VEK_SplitIntoStringTable(text);
    for (int32_t i = -1; i <= last + 2; ++i) {
        if (!VEK_GetStringTableEntry(i))
            abort();
    }
    VEK_FreeStringTable();

    // Output buffers exactly as large as a result can be.
    std::vector<char> a(len + 1), b(len + 1);
    VEK_GetFileBaseName(text, a.data());
    VEK_GetFileDirectory(text, a.data());
    VEK_SplitFileExtension(text, a.data(), b.data());
    if (!VEK_GetFileNamePointer(text))
        abort();
    std::string copy = text;
    VEK_ReverseString(&copy[0]);
    if (size >= 5) {
        float v;
        memcpy(&v, data, 4);
        char out[64];
        VEK_FormatFloat(out, v, data[4] % 40 + 1);  // at most n + 2 bytes
    }
    return 0;
}
