#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "AnimationReader.h"

// The plain reading of a file: the JSON library parses the whole text into
// a document, which is then walked with the library's filling access. Kept
// as the oracle that the streaming reader must agree with on every input:
// outcome, key, message and every frame's bits. The document parse says
// nothing of where a text stops being JSON: see libraryStopOffset.
AnimationReadResult readAnimationDocument(std::string_view text, std::vector<CameraFrame>& frames);

// Where the JSON library stops on the text given whole, from memory: the
// byte it read last (the text's size when it read to the end). The
// streaming reader must report the same byte, though it gives the library
// runs of white space cut short.
std::uint64_t libraryStopOffset(std::string_view text);
