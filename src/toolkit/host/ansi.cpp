#include "toolkit/host/ansi.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>

#include "toolkit/host/error.h"

namespace toolkit {

namespace {

constexpr const char* kCodePage = "CP932";
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// One conversion direction; iconv descriptors carry state, so each call gets its own.
class Converter {
  public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {
        // iconv_open fails with (iconv_t) -1, a pointer made of an integer by its definition.
        if (cd_ == reinterpret_cast<iconv_t>(-1)) {  // NOLINT(performance-no-int-to-ptr)
            throw Error("文字コードを変換できません (CP932 の変換表がありません)。");
        }
    }
    ~Converter() { iconv_close(cd_); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts all of `in`; on a sequence it cannot take, returns its offset, the output so far
    // left in `out`.
    std::optional<std::size_t> Convert(std::string_view in, std::string& out) {
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        out.clear();
        char* input = const_cast<char*>(in.data());
        std::size_t inputLeft = in.size();
        char buffer[256];
        while (inputLeft > 0) {
            char* output = buffer;
            std::size_t outputLeft = sizeof buffer;
            const std::size_t result = iconv(cd_, &input, &inputLeft, &output, &outputLeft);
            const int error = errno;
            out.append(buffer, static_cast<std::size_t>(output - buffer));
            // EILSEQ: not a character of the source set, or none of the target's; EINVAL: cut off.
            if (result == static_cast<std::size_t>(-1) && error != E2BIG) {
                return static_cast<std::size_t>(input - in.data());
            }
        }
        char* output = buffer;
        std::size_t outputLeft = sizeof buffer;
        iconv(cd_, nullptr, nullptr, &output, &outputLeft);
        out.append(buffer, static_cast<std::size_t>(output - buffer));
        return std::nullopt;
    }

  private:
    iconv_t cd_;
};

// Length of the well-formed UTF-8 sequence that starts at text[i]; 0 when none starts there.
std::size_t SequenceLength(std::string_view text, std::size_t i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // the second byte's range
    if (lead < 0x80) {
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    if (i + length > text.size() || byte(i + 1) < low || byte(i + 1) > high) return 0;
    for (std::size_t k = 2; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
    }
    return length;
}

}  // namespace

AnsiBytes ToAnsi(std::string_view text) {
    Converter encoder(kCodePage, "UTF-8");
    Converter decoder("UTF-8", kCodePage);
    AnsiBytes result;
    std::string back;
    if (!encoder.Convert(text, result.bytes) && !decoder.Convert(result.bytes, back) &&
        back == text) {
        return result;
    }
    // Something does not survive the trip: find out which characters, one at a time.
    result.bytes.clear();
    std::string bytes;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = SequenceLength(text, i);
        const std::string_view character = length == 0 ? kReplacement : text.substr(i, length);
        const bool held = length != 0 && !encoder.Convert(character, bytes) &&
                          !decoder.Convert(bytes, back) && back == character;
        if (held) {
            result.bytes += bytes;
        } else if (std::find(result.unencodable.begin(), result.unencodable.end(), character) ==
                   result.unencodable.end()) {
            result.unencodable.emplace_back(character);
        }
        i += std::max<std::size_t>(length, 1);
    }
    return result;
}

AnsiText FromAnsi(std::string_view bytes) {
    Converter decoder("UTF-8", kCodePage);
    AnsiText result;
    result.invalidAt = decoder.Convert(bytes, result.text);
    return result;
}

}  // namespace toolkit
