/*
 * Turns the bytes of a RIFF WAVE file into a clip of 16-bit samples, or into a message saying why
 * they make none. ReadWavClip checks the outer header, walks the chunks in file order and hands
 * the "fmt " body to ReadFormat, whose checked result then decides how the "data" body is decoded.
 * Both bodies are views into the caller's bytes, so those must stay alive until the call returns;
 * the finished clip owns its samples.
 */
#include "engine/content/AudioClip.h"

#include "engine/base/Log.h"
#include "engine/content/detail/ByteReader.h"

#include <optional>
#include <utility>

namespace engine
{

namespace
{

constexpr std::uint16_t FormatPcm = 1;

struct WavFormat
{
    // Once ReadFormat has filled this, channels and blockAlign are non-zero, which the division by
    // blockAlign in ReadWavClip relies on.
    std::uint16_t channels = 0;
    std::uint32_t sampleRate = 0;
    std::uint16_t bitsPerSample = 0;
    std::uint16_t blockAlign = 0;
};

[[nodiscard]] BinaryRead<AudioClip> Refuse(std::string reason)
{
    return {nullptr, std::move(reason)};
}

// The "fmt " chunk's fields; none with the reason in error.
[[nodiscard]] std::optional<WavFormat> ReadFormat(FileBytes chunk, std::string& error)
{
    detail::ByteReader reader(chunk);
    const auto encoding = reader.U16();
    const auto channels = reader.U16();
    const auto sampleRate = reader.U32();
    const auto byteRate = reader.U32();
    const auto blockAlign = reader.U16();
    const auto bits = reader.U16();
    // The last field read stands for all of them: a failed 32-bit read means fewer than four bytes
    // were left, too few for both 16-bit reads at the end. Bytes after the first 16 are ignored.
    if (!bits)
    {
        error = Concat("its \"fmt \" chunk has ", chunk.size(), " bytes; PCM needs 16");
        return std::nullopt;
    }
    if (*encoding != FormatPcm)
    {
        error = Concat("its samples are encoded as format ", *encoding, "; only uncompressed PCM (1) is read");
        return std::nullopt;
    }
    if (*bits != 8 && *bits != 16)
    {
        error = Concat("its samples have ", *bits, " bits; 8 and 16 are read");
        return std::nullopt;
    }
    if (*channels == 0 || *channels > AudioClip::MaxChannels)
    {
        error = Concat("it has ", *channels, " channels; 1 to ", AudioClip::MaxChannels, " are read");
        return std::nullopt;
    }
    if (*sampleRate < AudioClip::MinSampleRate || *sampleRate > AudioClip::MaxSampleRate)
    {
        error = Concat("its sample rate is ", *sampleRate, " Hz; ", AudioClip::MinSampleRate, " to ",
                       AudioClip::MaxSampleRate, " Hz are read");
        return std::nullopt;
    }
    // Stereo at 16 bits gives 2 * (16 / 8) = 4 bytes a frame, and at 44100 Hz 176400 bytes a
    // second. The range checks above must come first: they cap the frame at 16 bytes and the rate
    // at 384000, so neither product overflows.
    const auto expectedAlign = static_cast<std::uint16_t>(*channels * (*bits / 8));
    if (*blockAlign != expectedAlign || *byteRate != *sampleRate * expectedAlign)
    {
        error = Concat("its format disagrees with itself: ", *channels, " channels of ", *bits,
                       " bits need a block of ", expectedAlign, " bytes and ", *sampleRate * expectedAlign,
                       " bytes a second, but it says ", *blockAlign, " and ", *byteRate);
        return std::nullopt;
    }
    return WavFormat{*channels, *sampleRate, *bits, *blockAlign};
}

} // namespace

// Zero channels or a zero rate is replaced, so FrameCount and LengthSeconds cannot divide by zero.
// Seven samples in two channels are cut to 7 / 2 * 2 = 6.
AudioClip::AudioClip(std::uint16_t channels, std::uint32_t sampleRate, std::vector<std::int16_t> samples)
    : m_Channels(channels == 0 ? 1 : channels)
    , m_SampleRate(sampleRate == 0 ? MinSampleRate : sampleRate)
    , m_Samples(std::move(samples))
{
    // Only whole frames: a part frame at the end would play one channel's sample as another's.
    m_Samples.resize(m_Samples.size() / m_Channels * m_Channels);
}

BinaryRead<AudioClip> ReadWavClip(FileBytes bytes)
{
    detail::ByteReader reader(bytes);
    if (!reader.Tag("RIFF"))
        return Refuse("not a WAV file: it does not start with \"RIFF\"");
    const auto riffSize = reader.U32();
    // The size must cover at least the four bytes of "WAVE", or the subtraction that sizes the
    // chunk view below would wrap.
    if (!riffSize || *riffSize < 4 || !reader.Tag("WAVE"))
        return Refuse("not a WAV file: its RIFF header does not name \"WAVE\"");
    // The RIFF size leaves out the tag and the size field, 8 bytes together: a 44-byte file states
    // 36, of which 32 are chunks. Twelve bytes have been read by now, so the subtraction cannot
    // wrap.
    if (*riffSize > bytes.size() - 8)
        return Refuse(
            Concat("truncated: its RIFF header promises ", *riffSize + 8ull, " bytes, the file has ", bytes.size()));
    // Chunks are read only inside the RIFF size.
    detail::ByteReader chunks(bytes.subspan(12, *riffSize - 4));

    std::optional<WavFormat> format;
    std::optional<FileBytes> data;
    while (chunks.Remaining() > 0)
    {
        // Positions count from the chunk view, which starts at byte 12 of the file; adding 12
        // makes the messages give file offsets.
        const std::size_t at = 12 + chunks.Position();
        const auto id = chunks.Bytes(4);
        const auto size = chunks.U32();
        if (!id || !size)
            return Refuse(Concat("truncated: a chunk header at byte ", at, " is cut off"));
        const std::string name(reinterpret_cast<const char*>(id->data()), 4);
        const auto body = chunks.Bytes(*size);
        if (!body)
            return Refuse(Concat("truncated: its \"", name, "\" chunk at byte ", at, " says ", *size,
                                 " bytes, but only ", chunks.Remaining(), " are left"));
        // Chunks are padded to an even size; a pad byte missing at the very end is forgiven.
        if (*size % 2 == 1 && chunks.Remaining() > 0)
            (void)chunks.Bytes(1);
        // A chunk with any other name falls through here, its body already consumed.
        if (name == "fmt ")
        {
            if (format)
                return Refuse(Concat("it has a second \"fmt \" chunk at byte ", at));
            std::string error;
            format = ReadFormat(*body, error);
            if (!format)
                return Refuse(std::move(error));
        }
        else if (name == "data")
        {
            if (data)
                return Refuse(Concat("it has a second \"data\" chunk at byte ", at));
            if (!format)
                return Refuse(Concat("its \"data\" chunk at byte ", at, " comes before any \"fmt \" chunk"));
            data = *body;
        }
    }
    if (!format)
        return Refuse("it has no \"fmt \" chunk");
    if (!data)
        return Refuse("it has no \"data\" chunk");
    // With 4-byte frames, 10 bytes leave 2 over and are refused. Passing also means the 16-bit
    // loop below finds both bytes of each sample.
    if (data->size() % format->blockAlign != 0)
        return Refuse(Concat("its \"data\" chunk of ", data->size(), " bytes is not a whole number of ",
                             format->blockAlign, "-byte sample frames"));

    std::vector<std::int16_t> samples;
    if (format->bitsPerSample == 8)
    {
        // 8-bit PCM is unsigned, centred on 128.
        samples.reserve(data->size());
        // Byte 0 becomes -32768, 128 becomes 0 and 255 becomes 32512, so the result always fits 16
        // bits.
        for (const std::uint8_t byte : *data)
            samples.push_back(static_cast<std::int16_t>((static_cast<int>(byte) - 128) * 256));
    }
    else
    {
        samples.reserve(data->size() / 2);
        // Samples are stored low byte first: 0x34, 0x12 gives 0x1234, and 0xFF, 0xFF gives -1.
        // Building them by shifts keeps this independent of the machine's byte order.
        for (std::size_t i = 0; i + 1 < data->size(); i += 2)
            samples.push_back(static_cast<std::int16_t>(static_cast<std::uint16_t>((*data)[i]) |
                                                        static_cast<std::uint16_t>((*data)[i + 1] << 8)));
    }
    return {std::make_shared<AudioClip>(format->channels, format->sampleRate, std::move(samples)), {}};
}

} // namespace engine
