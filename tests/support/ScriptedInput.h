#pragma once

#include <csignal>
#include <cstddef>
#include <istream>
#include <new>
#include <streambuf>
#include <string>
#include <utility>
#include <vector>

// Standard input as a person or a program delivers it, in pieces: each piece
// is served, and then what the piece says happens, as the next read begins:
// a signal raised (Ctrl-C, a request to end), a read cut short by Ctrl-C (the
// signal, and the end of input reported once, as a console's read returns),
// or memory running out.
class ScriptedInput : public std::istream {
public:
    enum class Then { next, raiseInterrupt, raiseTerminate, interruptRead, runOutOfMemory };
    struct Piece {
        std::string text;
        Then then = Then::next;
    };

    explicit ScriptedInput(std::vector<Piece> pieces)
        : std::istream(&buffer_), buffer_(std::move(pieces)) {}

private:
    class Buffer : public std::streambuf {
    public:
        explicit Buffer(std::vector<Piece> pieces) : pieces_(std::move(pieces)) {}

    protected:
        int_type underflow() override {
            if (next_ > 0) {
                // What the piece served last says comes after it.
                Then then = pieces_[next_ - 1].then;
                pieces_[next_ - 1].then = Then::next;
                switch (then) {
                    case Then::raiseInterrupt:
                        std::raise(SIGINT);
                        break;
                    case Then::raiseTerminate:
                        std::raise(SIGTERM);
                        break;
                    case Then::interruptRead:
                        std::raise(SIGINT);
                        return traits_type::eof();
                    case Then::runOutOfMemory:
                        throw std::bad_alloc();
                    case Then::next:
                        break;
                }
            }
            if (next_ >= pieces_.size()) {
                return traits_type::eof();
            }
            std::string& text = pieces_[next_++].text;
            if (text.empty()) {
                return underflow();
            }
            setg(text.data(), text.data(), text.data() + text.size());
            return traits_type::to_int_type(text[0]);
        }

    private:
        std::vector<Piece> pieces_;
        std::size_t next_ = 0;
    };

    Buffer buffer_;
};
