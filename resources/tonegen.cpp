// Build-time tool: writes the short confirmation tone that the program plays before it changes the
// controller ("WindowsDing.wav" in its working directory). A two-partial chime with a soft attack
// and an exponential decay, 16-bit mono PCM at 22050 Hz; computed here, nothing taken from elsewhere.
//
//   torvane_tonegen <output file>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

void put16(std::vector<unsigned char> &b, std::uint16_t v)
{
    b.push_back(static_cast<unsigned char>(v & 0xFF));
    b.push_back(static_cast<unsigned char>(v >> 8));
}

void put32(std::vector<unsigned char> &b, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<unsigned char>((v >> (8 * i)) & 0xFF));
}

void putTag(std::vector<unsigned char> &b, const char *tag)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<unsigned char>(tag[i]));
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: torvane_tonegen <output file>\n");
        return 2;
    }
    const int rate = 22050;
    const double seconds = 0.45;
    const int count = static_cast<int>(rate * seconds);
    const double pi = 3.14159265358979323846;

    std::vector<std::int16_t> samples(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const double t = double(i) / rate;
        const double attack = std::fmin(1.0, t / 0.004);   // no click at the start
        const double envelope = attack * std::exp(-t * 9.0);
        const double s = 0.62 * std::sin(2 * pi * 988.0 * t) + 0.25 * std::sin(2 * pi * 1976.0 * t) * std::exp(-t * 6.0);
        samples[size_t(i)] = static_cast<std::int16_t>(std::lround(s * envelope * 0.8 * 32767.0));
    }

    const std::uint32_t dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    std::vector<unsigned char> wav;
    putTag(wav, "RIFF");
    put32(wav, 36 + dataBytes);
    putTag(wav, "WAVE");
    putTag(wav, "fmt ");
    put32(wav, 16);        // PCM header size
    put16(wav, 1);         // PCM
    put16(wav, 1);         // mono
    put32(wav, rate);
    put32(wav, rate * 2);  // bytes per second
    put16(wav, 2);         // bytes per frame
    put16(wav, 16);        // bits per sample
    putTag(wav, "data");
    put32(wav, dataBytes);
    for (std::int16_t s : samples)
        put16(wav, static_cast<std::uint16_t>(s));

    std::FILE *f = std::fopen(argv[1], "wb");
    if (!f || std::fwrite(wav.data(), 1, wav.size(), f) != wav.size() || std::fclose(f) != 0) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
