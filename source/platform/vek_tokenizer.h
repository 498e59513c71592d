#pragma once
// Definition-file tokeniser and the small string and path helpers that the
// loaders share. Every heap block handed out here comes from malloc; callers
// give it back with free (or the matching Free function).
#include <cstdint>

// Splits one definition-file line into tokens.
//   Outside double quotes the blank, the comma, the line feed and the double
//   quote (which opens a quote) end a token; inside, only the double quote
//   (which closes it) and the line feed do. Tab and CR are token characters.
//   A token ended by a line feed loses its last byte, so a one-byte run just
//   before a line feed yields an empty token, which still counts.
// *tokens receives an array of exactly count pointers (never null for a
// non-null line, even at count 0); the caller frees every token and the array.
// A null line gives 0 and leaves *tokens untouched.
int32_t VEK_TokenizeLine(const char* line, char*** tokens);

struct VEK_TokenList {
    int32_t count;
    int32_t* offsets;  // position in the line of each token's first byte
    char** tokens;
};

// Same rules as VEK_TokenizeLine, with each token's start offset. A null line
// gives 0 and leaves the list untouched. Free with VEK_FreeTokenList.
int32_t VEK_TokenizeLineWithOffsets(const char* line, VEK_TokenList* list);
void VEK_FreeTokenList(VEK_TokenList* list);

// The one process-wide string table.
extern char** VEK_STRING_TABLE;
extern int32_t VEK_STRING_TABLE_LAST;  // last valid index (count - 1)

// Splits text into the string table (line feeds are ordinary characters here
// and nothing is dropped). Returns the last index, -1 for no token. A table
// that exists is replaced, not freed: call VEK_FreeStringTable first.
int32_t VEK_SplitIntoStringTable(const char* text);
// Entry i counted from 1; "" for any other index or when no table exists.
const char* VEK_GetStringTableEntry(int32_t index);
void VEK_FreeStringTable();

// Path helpers. The caller's output buffers must hold the result and its NUL
// (at most the length of the path + 1).
bool VEK_GetFileBaseName(const char* path, char* out);
bool VEK_GetFileDirectory(const char* path, char* out);
bool VEK_SplitFileExtension(const char* path, char* name, char* ext);
const char* VEK_GetFileNamePointer(const char* path);

void VEK_ReverseString(char* text);

// Fixed notation with `decimals` places, trailing zeros and a bare point cut.
// For decimals >= 1 at most decimals + 2 bytes are written (and out is left
// as it was when no point falls within the first `decimals` characters); for
// decimals < 1 the value is printed with "%f", which needs up to 48 bytes.
void VEK_FormatFloat(char* out, float value, int32_t decimals);

// Ascending strcmp order, in place; equal entries are never swapped.
void VEK_SortStrings(char** strings, int32_t count);
void VEK_SortStringRange(char** strings, int32_t first, int32_t end);
