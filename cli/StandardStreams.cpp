/*
 * Stream buffers that join C++ streams to the file layer, each with one block of memory and a file
 * object made at first use. Small transfers go through the block, large ones straight between the
 * caller and the file, after what is already buffered so that the bytes keep their order. Output
 * leaves the block when it fills, before a large write or on a flush; destruction writes nothing,
 * so a flush must come first.
 */
#include "cli/StandardStreams.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "common/FileIo.h"

namespace {

constexpr size_t kBufferBytes = 64 * 1024;

uint8_t* Bytes(char* s) { return reinterpret_cast<uint8_t*>(s); }
const uint8_t* Bytes(const char* s) { return reinterpret_cast<const uint8_t*>(s); }

}  // namespace

StandardInputBuffer::StandardInputBuffer() : buffer_(kBufferBytes) {}

// Defined here, where InputFile is a complete type, as unique_ptr needs to delete it.
StandardInputBuffer::~StandardInputBuffer() = default;

InputFile& StandardInputBuffer::Input() {
    if (!input_) input_ = std::make_unique<InputFile>(kStandardStream, "standard input");
    return *input_;
}

StandardInputBuffer::int_type StandardInputBuffer::underflow() {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    const size_t got = Input().Read(Bytes(buffer_.data()), buffer_.size());
    if (got == 0) return traits_type::eof();
    setg(buffer_.data(), buffer_.data(), buffer_.data() + got);
    return traits_type::to_int_type(*gptr());
}

std::streamsize StandardInputBuffer::xsgetn(char* s, std::streamsize count) {
    std::streamsize done = std::min<std::streamsize>(count, egptr() - gptr());
    if (done > 0) {
        std::memcpy(s, gptr(), static_cast<size_t>(done));
        gbump(static_cast<int>(done));
    }
    if (done == count) return done;
    // The base version fills the block through underflow, so a small remainder also reads ahead
    // for the next call.
    if (count - done < static_cast<std::streamsize>(buffer_.size()))
        return done + std::streambuf::xsgetn(s + done, count - done);
    // Read gives fewer bytes than asked only at the input's end.
    return done + static_cast<std::streamsize>(
                      Input().Read(Bytes(s + done), static_cast<size_t>(count - done)));
}

StandardOutputBuffer::StandardOutputBuffer() : buffer_(kBufferBytes) {
    setp(buffer_.data(), buffer_.data() + buffer_.size());
}

StandardOutputBuffer::~StandardOutputBuffer() = default;

StandardOutput& StandardOutputBuffer::Output() {
    if (!output_) output_ = std::make_unique<StandardOutput>("standard output");
    return *output_;
}

void StandardOutputBuffer::Drain() {
    const size_t count = static_cast<size_t>(pptr() - pbase());
    // Emptied first: bytes a failed write could not deliver are not tried again
    // behind later ones.
    setp(buffer_.data(), buffer_.data() + buffer_.size());
    if (count > 0) Output().Write(Bytes(buffer_.data()), count);
}

StandardOutputBuffer::int_type StandardOutputBuffer::overflow(int_type c) {
    Drain();
    // Called with eof, overflow is only a request to flush; not_eof returns a value that does not
    // read as failure.
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
    return c;
}

std::streamsize StandardOutputBuffer::xsputn(const char* s, std::streamsize count) {
    // A write that would exactly fill the room left also drains first.
    if (count < epptr() - pptr()) return std::streambuf::xsputn(s, count);
    Drain();
    if (count < static_cast<std::streamsize>(buffer_.size()))
        return std::streambuf::xsputn(s, count);
    // The block is empty by now, so these bytes cannot overtake earlier ones.
    Output().Write(Bytes(s), static_cast<size_t>(count));
    return count;
}

int StandardOutputBuffer::sync() {
    Drain();
    return 0;
}
