// Each input is the text of an animation file, read by the streaming reader
// (the JSON library's events as the text streams in) and by the document
// reader kept as its oracle: both must give the same outcome, key, message
// and frames, bit for bit, with the buffer's boundaries at every byte and
// with the text in one piece; an unparsable text must stop the stream on the
// byte where it stops the library, on the same line and column either way.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "AnimationReader.h"
#include "FuzzCheck.h"
#include "support/DocumentReader.h"
#include "support/TextInMemory.h"

namespace {

std::string describe(const AnimationReadResult& result, const std::vector<CameraFrame>& frames) {
    return std::to_string(static_cast<int>(result.outcome)) + " key '" + result.key + "' '" +
           result.message + "', " + std::to_string(frames.size()) + " frames, stopping at byte " +
           std::to_string(result.syntax.offset) + ", line " + std::to_string(result.syntax.line) +
           ", column " + std::to_string(result.syntax.column);
}

AnimationReadResult compare(std::string_view text, std::size_t chunk,
                            const AnimationReadResult& expected,
                            const std::vector<CameraFrame>& expectedFrames) {
    std::vector<CameraFrame> frames;
    TextInMemory source(text, chunk);
    AnimationReadResult result = readAnimation(source, frames);
    bool same = result.outcome == expected.outcome && result.key == expected.key &&
                result.message == expected.message && frames.size() == expectedFrames.size() &&
                (frames.empty() || std::memcmp(frames.data(), expectedFrames.data(),
                                               frames.size() * sizeof(CameraFrame)) == 0) &&
                result.syntax.offset == expected.syntax.offset;
    if (!same) {
        require(false, "the streaming reader agrees with the document reader",
                "stream (chunks of " + std::to_string(chunk) + "): " + describe(result, frames) +
                    "; document: " + describe(expected, expectedFrames));
    }
    return result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<CameraFrame> expectedFrames;
    AnimationReadResult expected = readAnimationDocument(text, expectedFrames);
    if (expected.outcome == AnimationReadResult::Outcome::unparsable) {
        expected.syntax.offset = libraryStopOffset(text);
    }
    AnimationReadResult byteAtATime = compare(text, 1, expected, expectedFrames);
    AnimationReadResult inOnePiece = compare(text, size, expected, expectedFrames);
    if (byteAtATime.syntax.line != inOnePiece.syntax.line ||
        byteAtATime.syntax.column != inOnePiece.syntax.column) {
        require(false, "the stop's line and column do not depend on the buffer's boundaries",
                "a byte at a time: " + describe(byteAtATime, expectedFrames) +
                    "; in one piece: " + describe(inOnePiece, expectedFrames));
    }
    return 0;
}
