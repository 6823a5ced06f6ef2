/*
 * Encodes one mono sound into a complete Ogg Vorbis file held in a string. Samples pass from the
 * analysis state to blocks, from blocks to packets and from packets to pages, and each finished
 * page is appended to the result. The three header packets go in before any audio.
 */
#include "tools/soundgen/OggEncoder.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <stdexcept>

namespace corvel::soundgen {
namespace {

void Append(std::string& out, const ogg_page& page) {
  out.append(reinterpret_cast<const char*>(page.header), static_cast<size_t>(page.header_len));
  out.append(reinterpret_cast<const char*>(page.body), static_cast<size_t>(page.body_len));
}

}  // namespace

std::string EncodeOgg(const Sound& sound, float quality) {
  vorbis_info info;
  vorbis_info_init(&info);
  if (vorbis_encode_init_vbr(&info, 1, sound.sampleRate, quality) != 0) {
    // The info struct is the only thing set up so far, so it is all that needs releasing before
    // the throw.
    vorbis_info_clear(&info);
    throw std::runtime_error("libvorbisenc refuses this rate or quality");
  }
  vorbis_comment comment;
  vorbis_comment_init(&comment);
  vorbis_comment_add_tag(&comment, "ENCODER", "corvel-soundgen");
  vorbis_dsp_state dsp;
  vorbis_analysis_init(&dsp, &info);
  vorbis_block block;
  vorbis_block_init(&dsp, &block);
  ogg_stream_state stream;
  ogg_stream_init(&stream, 0x436F7276);

  std::string out;
  ogg_page page;
  ogg_packet header, commentHeader, codeHeader;
  // The headers are flushed onto pages of their own, because Vorbis requires audio to begin on a
  // fresh page.
  vorbis_analysis_headerout(&dsp, &comment, &header, &commentHeader, &codeHeader);
  ogg_stream_packetin(&stream, &header);
  ogg_stream_packetin(&stream, &commentHeader);
  ogg_stream_packetin(&stream, &codeHeader);
  while (ogg_stream_flush(&stream, &page) != 0) Append(out, page);

  // Feed the samples in blocks, then an empty write to mark the end of the stream.
  constexpr size_t kBlock = 1024;
  size_t done = 0;
  bool ended = false;
  while (!ended) {
    // 2500 samples go in as 1024, 1024 and 452, then 0; an empty sound goes straight to the
    // closing write.
    const size_t n = std::min(kBlock, sound.samples.size() - done);
    if (n == 0) {
      vorbis_analysis_wrote(&dsp, 0);
    } else {
      float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(n));
      for (size_t i = 0; i < n; ++i) buffer[0][i] = sound.samples[done + i];
      vorbis_analysis_wrote(&dsp, static_cast<int>(n));
      done += n;
    }
    while (vorbis_analysis_blockout(&dsp, &block) == 1) {
      vorbis_analysis(&block, nullptr);
      vorbis_bitrate_addblock(&block);
      ogg_packet packet;
      while (vorbis_bitrate_flushpacket(&dsp, &packet) == 1) {
        ogg_stream_packetin(&stream, &packet);
        while (ogg_stream_pageout(&stream, &page) != 0) {
          Append(out, page);
          // The outer loop runs until the page marked as last has been appended, not merely until
          // the samples run out.
          if (ogg_page_eos(&page)) ended = true;
        }
      }
    }
  }

  // Released in reverse order of setup, since the block refers to the analysis state and that to
  // the info.
  ogg_stream_clear(&stream);
  vorbis_block_clear(&block);
  vorbis_dsp_clear(&dsp);
  vorbis_comment_clear(&comment);
  vorbis_info_clear(&info);
  return out;
}

}  // namespace corvel::soundgen
