#include "JpegCompressor.h"

#include "MovieError.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <string>

// jpeglib.h needs FILE and size_t declared first.
extern "C" {
#include <jerror.h>
#include <jpeglib.h>

// Exported by the library, declared only in its private headers (jchuff.h): the optimal code
// lengths for symbol counts (freq[256] is used by the function itself). completeTable() below is
// its one user; platform/movie/CMakeLists.txt checks at configure time that the libjpeg found
// still exports it.
void jpeg_gen_optimal_table(j_compress_ptr cinfo, JHUFF_TBL* htbl, long freq[]);
}

namespace tillowen::movie {
namespace {

// The MPEG intra matrix, row by row.
constexpr unsigned kIntraMatrix[64] = {
    8,  16, 19, 22, 26, 27, 29, 34, //
    16, 16, 22, 24, 27, 29, 34, 37, //
    19, 22, 26, 27, 29, 34, 34, 38, //
    22, 22, 26, 27, 29, 34, 37, 40, //
    22, 26, 27, 29, 32, 35, 40, 48, //
    26, 27, 29, 32, 35, 40, 48, 58, //
    26, 27, 29, 34, 38, 46, 56, 69, //
    27, 29, 35, 38, 46, 56, 69, 83,
};

// The library reports a failure through error_exit, which must not return: it jumps back to the
// call that started the work, whose frame holds nothing with a destructor.
struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void errorExit(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    std::longjmp(err->jump, 1);
}

void noOutput(j_common_ptr) {}

// Compressed bytes go into a vector that grows as needed and keeps its room from picture to
// picture.
struct Destination {
    jpeg_destination_mgr pub;
    std::vector<std::uint8_t>* bytes;
};

void initDestination(j_compress_ptr cinfo) {
    auto* d = reinterpret_cast<Destination*>(cinfo->dest);
    if (d->bytes->size() < 65536) {
        d->bytes->resize(65536);
    }
    d->pub.next_output_byte = d->bytes->data();
    d->pub.free_in_buffer = d->bytes->size();
}

boolean growDestination(j_compress_ptr cinfo) {
    auto* d = reinterpret_cast<Destination*>(cinfo->dest);
    // Called when the room is all used: the whole vector is full.
    const std::size_t used = d->bytes->size();
    bool grown = false;
    try {
        d->bytes->resize(used * 2);
        grown = true;
    } catch (...) {
    }
    if (!grown) {
        ERREXIT(cinfo, JERR_OUT_OF_MEMORY);
    }
    d->pub.next_output_byte = d->bytes->data() + used;
    d->pub.free_in_buffer = d->bytes->size() - used;
    return TRUE;
}

void termDestination(j_compress_ptr) {}

// Makes `table` (built for one picture, so it codes only the symbols that picture used) code
// every symbol of its kind, keeping the lengths of the codes it had nearly as they were: the
// symbols it lacked get long codes.
void completeTable(j_compress_ptr cinfo, JHUFF_TBL* table, bool dc) {
    long freq[257] = {};
    int k = 0;
    for (int length = 1; length <= 16; ++length) {
        for (int n = 0; n < table->bits[length]; ++n) {
            freq[table->huffval[k++]] = 1L << (20 - length);
        }
    }
    if (dc) {
        for (int size = 0; size <= 11; ++size) {
            freq[size] = std::max(freq[size], 1L);
        }
    } else {
        freq[0x00] = std::max(freq[0x00], 1L); // end of block
        freq[0xf0] = std::max(freq[0xf0], 1L); // sixteen zeros
        for (int run = 0; run < 16; ++run) {
            for (int size = 1; size <= 10; ++size) {
                freq[run << 4 | size] = std::max(freq[run << 4 | size], 1L);
            }
        }
    }
    jpeg_gen_optimal_table(cinfo, table, freq);
    table->sent_table = FALSE;
}

} // namespace

struct JpegCompressor::State {
    jpeg_compress_struct cinfo{};
    ErrorManager err{};
    Destination dest{};
    std::vector<std::uint8_t> bytes;
    std::vector<JSAMPROW> rows;
    bool created = false;

    ~State() {
        if (created) {
            jpeg_destroy_compress(&cinfo);
        }
    }
};

namespace {

// Creates and sets up the compressor; false with err.message filled when the library fails.
bool setUp(jpeg_compress_struct& cinfo, ErrorManager& err, Destination& dest, bool& created, int width,
           int height, const unsigned* table) {
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = errorExit;
    err.pub.output_message = noOutput;
    if (setjmp(err.jump)) {
        return false;
    }
    jpeg_create_compress(&cinfo);
    created = true;
    dest.pub.init_destination = initDestination;
    dest.pub.empty_output_buffer = growDestination;
    dest.pub.term_destination = termDestination;
    cinfo.dest = &dest.pub;
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = 4;
    cinfo.in_color_space = JCS_EXT_BGRX;
    jpeg_set_defaults(&cinfo); // YCbCr 4:2:0, JFIF, the standard Huffman tables
    cinfo.dct_method = JDCT_ISLOW;
    cinfo.optimize_coding = TRUE; // for the first picture
    cinfo.JFIF_major_version = 1;
    cinfo.JFIF_minor_version = 2;
    cinfo.density_unit = 0;
    cinfo.X_density = 1;
    cinfo.Y_density = 1;
    jpeg_add_quant_table(&cinfo, 0, table, 100, TRUE);
    for (int c = 0; c < cinfo.num_components; ++c) {
        cinfo.comp_info[c].quant_tbl_no = 0;
    }
    return true;
}

bool run(jpeg_compress_struct& cinfo, ErrorManager& err, JSAMPROW* rows, int height, bool completeTables) {
    if (setjmp(err.jump)) {
        jpeg_abort_compress(&cinfo);
        return false;
    }
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        jpeg_write_scanlines(&cinfo, rows + cinfo.next_scanline,
                             static_cast<JDIMENSION>(height) - cinfo.next_scanline);
    }
    jpeg_finish_compress(&cinfo);
    if (completeTables) {
        for (int n = 0; n < 2; ++n) {
            if (cinfo.dc_huff_tbl_ptrs[n]) {
                completeTable(&cinfo, cinfo.dc_huff_tbl_ptrs[n], true);
            }
            if (cinfo.ac_huff_tbl_ptrs[n]) {
                completeTable(&cinfo, cinfo.ac_huff_tbl_ptrs[n], false);
            }
        }
    }
    return true;
}

} // namespace

std::array<unsigned, 64> JpegCompressor::table(int quantiser) {
    const unsigned q = static_cast<unsigned>(std::clamp(quantiser, 1, 31));
    std::array<unsigned, 64> t{};
    t[0] = kIntraMatrix[0]; // the DC step stays 8
    for (std::size_t i = 1; i < 64; ++i) {
        // FFmpeg's encoder rounds AC coefficients an eighth of a step towards zero; this library
        // rounds to the nearest. Steps 12 % wider make up for it: the same size and quality.
        t[i] = std::clamp((kIntraMatrix[i] * q * 112 + 400) / 800, 1u, 255u);
    }
    return t;
}

JpegCompressor::JpegCompressor(int width, int height, int quantiser)
    : state_(std::make_unique<State>()), width_(width), height_(height), quantiser_(quantiser) {
    if (width <= 0 || height <= 0 || width > JPEG_MAX_DIMENSION || height > JPEG_MAX_DIMENSION) {
        throw MovieError("Pictures of " + std::to_string(width) + " x " + std::to_string(height) +
                         " pixels cannot be compressed as JPEG");
    }
    State& s = *state_;
    s.dest.bytes = &s.bytes;
    s.rows.resize(static_cast<std::size_t>(height));
    const auto t = table(quantiser);
    if (!setUp(s.cinfo, s.err, s.dest, s.created, width, height, t.data())) {
        throw MovieError(std::string("Cannot start the JPEG compressor: ") + s.err.message);
    }
}

JpegCompressor::~JpegCompressor() = default;

std::span<const std::uint8_t> JpegCompressor::compress(const std::uint8_t* rows, int stride) {
    State& s = *state_;
    for (int y = 0; y < height_; ++y) {
        s.rows[static_cast<std::size_t>(y)] =
            const_cast<JSAMPROW>(rows + static_cast<std::ptrdiff_t>(stride) * y); // only read
    }
    // Every so often a picture gets Huffman tables made for it, which the pictures after it
    // use too: a desktop's flat areas then cost a bit or two per block where the standard tables
    // take six. Tables made for each picture would take twice the time.
    const bool refresh = pictures_ % kTableRefresh == 0;
    s.cinfo.optimize_coding = refresh ? TRUE : FALSE;
    if (!run(s.cinfo, s.err, s.rows.data(), height_, refresh)) {
        throw MovieError(std::string("JPEG compression failed: ") + s.err.message);
    }
    ++pictures_;
    const std::size_t size = s.bytes.size() - s.dest.pub.free_in_buffer;
    return {s.bytes.data(), size};
}

} // namespace tillowen::movie
