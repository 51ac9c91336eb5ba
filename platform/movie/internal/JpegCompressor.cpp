#include "JpegCompressor.h"

#include "MovieError.h"

#include <algorithm>
#include <array>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <string>

// jpeglib.h needs FILE and size_t declared first. The library's internal header gives the colour
// converter and the transform the compressor hooks (see Blocks below); jpeglib.h includes it
// when JPEG_INTERNALS is defined.
extern "C" {
#define JPEG_INTERNALS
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

namespace {

// 16 x 16 pixels: one block of four luma and two chroma 8 x 8 blocks at 4:2:0.
constexpr int kBlock = 16;

using ColorConvert = void (*)(j_compress_ptr, JSAMPARRAY, JSAMPIMAGE, JDIMENSION, int);
using ForwardDct = void (*)(j_compress_ptr, jpeg_component_info*, JSAMPARRAY, JBLOCKROW, JDIMENSION,
                            JDIMENSION, JDIMENSION);

// The transformed and quantised values of every 8 x 8 block of the last picture, and which
// 16 x 16 blocks of the picture being compressed differ from it. The library's colour converter
// and transform are wrapped: both work only where the picture changed, and the transform's values
// elsewhere come from the last picture. A block's values depend on its own pixels only (the
// chroma is the mean of 2 x 2 pixels, the edges repeat the last row and column of the block at the
// edge), so they are what the library would compute again.
struct Blocks {
    int columns = 0;
    int rows = 0;
    std::vector<std::uint8_t> changed; // rows x columns
    bool anyChanged = true;
    bool allChanged = true;
    bool kept = false; // `values` hold every block of the last picture
    std::array<std::vector<JCOEF>, 3> values;
    std::array<int, 3> across{};
    // While a picture is compressed: its rows, and the row of blocks the library works on.
    const std::uint8_t* base = nullptr;
    std::ptrdiff_t stride = 0;
    int row = 0;
    ColorConvert colorConvert = nullptr;
    ForwardDct forwardDct = nullptr;

    void setUp(int width, int height) {
        columns = (width + kBlock - 1) / kBlock;
        rows = (height + kBlock - 1) / kBlock;
        changed.assign(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows), 1);
        for (std::size_t c = 0; c < values.size(); ++c) {
            const int perBlock = c == 0 ? 2 : 1; // 8 x 8 blocks across and down a 16 x 16 block
            across[c] = columns * perBlock;
            values[c].assign(static_cast<std::size_t>(across[c]) * static_cast<std::size_t>(rows * perBlock) *
                                 DCTSIZE2,
                             0);
        }
    }

    // Marks the blocks of the picture at `now` that differ from `before`.
    void compare(const std::uint8_t* now, std::ptrdiff_t nowStride, const std::uint8_t* before,
                 std::ptrdiff_t beforeStride, int width, int height) {
        std::fill(changed.begin(), changed.end(), 0);
        const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
        constexpr std::size_t kBlockBytes = kBlock * 4;
        constexpr std::size_t kStretch =
            8 * kBlockBytes; // compared at once; blocks looked at when it differs
        for (int y = 0; y < height; ++y) {
            const std::uint8_t* a = now + nowStride * y;
            const std::uint8_t* b = before + beforeStride * y;
            std::uint8_t* marks = changed.data() + static_cast<std::ptrdiff_t>(y / kBlock) * columns;
            for (std::size_t at = 0; at < rowBytes; at += kStretch) {
                const std::size_t n = std::min(kStretch, rowBytes - at);
                if (std::memcmp(a + at, b + at, n) == 0) {
                    continue;
                }
                for (std::size_t block = at; block < at + n; block += kBlockBytes) {
                    std::uint8_t& mark = marks[block / kBlockBytes];
                    mark = mark ||
                           std::memcmp(a + block, b + block, std::min(kBlockBytes, rowBytes - block)) != 0;
                }
            }
        }
        settle();
    }

    void allChange() {
        std::fill(changed.begin(), changed.end(), 1);
        settle();
    }

    void settle() {
        const auto n = std::count(changed.begin(), changed.end(), 1);
        anyChanged = n > 0;
        allChanged = n == static_cast<std::ptrdiff_t>(changed.size());
    }

    const std::uint8_t* changedIn(int blockRow) const {
        return changed.data() + static_cast<std::ptrdiff_t>(blockRow) * columns;
    }
};

// Converts the colours of the changed blocks only (their pixels are all the transform reads).
void convertChanged(j_compress_ptr cinfo, JSAMPARRAY input, JSAMPIMAGE output, JDIMENSION outputRow,
                    int count) {
    auto& b = *static_cast<Blocks*>(cinfo->client_data);
    if (b.allChanged) {
        b.colorConvert(cinfo, input, output, outputRow, count);
        return;
    }
    const JDIMENSION width = cinfo->image_width;
    for (int r = 0; r < count; ++r) {
        const auto y = static_cast<int>((input[r] - b.base) / b.stride);
        const std::uint8_t* changed = b.changedIn(y / kBlock);
        int c = 0;
        while (c < b.columns) {
            if (!changed[c]) {
                ++c;
                continue;
            }
            int end = c;
            // Runs closer than 32 pixels go together; a run starts and ends 32 pixels apart, as
            // the library's vector code keeps its rows.
            while (end < b.columns && (changed[end] || (end + 1 < b.columns && changed[end + 1]))) {
                ++end;
            }
            const JDIMENSION left = static_cast<JDIMENSION>(c * kBlock) & ~JDIMENSION{31};
            const JDIMENSION right =
                std::min(width, (static_cast<JDIMENSION>(end * kBlock) + 31) & ~JDIMENSION{31});
            JSAMPROW in[1] = {input[r] + static_cast<std::size_t>(left) * 4};
            JSAMPROW out[3][1];
            JSAMPARRAY outs[3];
            for (int ci = 0; ci < 3; ++ci) {
                out[ci][0] = output[ci][outputRow + static_cast<JDIMENSION>(r)] + left;
                outs[ci] = out[ci];
            }
            cinfo->image_width = right - left;
            b.colorConvert(cinfo, in, outs, 0, 1);
            cinfo->image_width = width;
            c = static_cast<int>((right + kBlock - 1) / kBlock);
        }
    }
}

// Transforms the changed blocks, and gives the others the values they had in the last picture.
void transformChanged(j_compress_ptr cinfo, jpeg_component_info* component, JSAMPARRAY samples, JBLOCKROW out,
                      JDIMENSION startRow, JDIMENSION startColumn, JDIMENSION count) {
    auto& b = *static_cast<Blocks*>(cinfo->client_data);
    const int ci = component->component_index;
    const int first = static_cast<int>(startColumn / DCTSIZE);
    const int row = b.row * component->v_samp_factor + static_cast<int>(startRow / DCTSIZE);
    JCOEF* kept =
        b.values[static_cast<std::size_t>(ci)].data() +
        (static_cast<std::ptrdiff_t>(row) * b.across[static_cast<std::size_t>(ci)] + first) * DCTSIZE2;
    const std::uint8_t* changed = b.changedIn(b.row);
    const int perBlock = component->h_samp_factor;
    const int n = static_cast<int>(count);
    int i = 0;
    while (i < n) {
        const bool redo = changed[(first + i) / perBlock] != 0;
        int end = i + 1;
        while (end < n && (changed[(first + end) / perBlock] != 0) == redo) {
            ++end;
        }
        const std::size_t bytes = static_cast<std::size_t>(end - i) * sizeof(JBLOCK);
        if (redo) {
            b.forwardDct(cinfo, component, samples, out + i, startRow,
                         startColumn + static_cast<JDIMENSION>(i * DCTSIZE),
                         static_cast<JDIMENSION>(end - i));
            std::memcpy(kept + static_cast<std::ptrdiff_t>(i) * DCTSIZE2, out[i], bytes);
        } else {
            std::memcpy(out[i], kept + static_cast<std::ptrdiff_t>(i) * DCTSIZE2, bytes);
        }
        i = end;
    }
}

JBLOCKROW blockAt(Blocks& b, int component, int row, int column) {
    const auto c = static_cast<std::size_t>(component);
    return reinterpret_cast<JBLOCKROW>(b.values[c].data() +
                                       (static_cast<std::ptrdiff_t>(row) * b.across[c] + column) * DCTSIZE2);
}

// In place of the library's coefficient controller for a picture coded in one pass: the entropy
// coder reads each block where it is kept, the changed ones transformed there first, as the
// library's controller (jccoefct.c) does into a buffer of its own, edge blocks included.
boolean encodeRow(j_compress_ptr cinfo, JSAMPIMAGE input) {
    auto& b = *static_cast<Blocks*>(cinfo->client_data);
    const std::uint8_t* changed = b.changedIn(b.row);
    const bool lastRow = static_cast<JDIMENSION>(b.row) + 1 == cinfo->total_iMCU_rows;
    JBLOCKROW mcu[C_MAX_BLOCKS_IN_MCU];
    for (JDIMENSION column = 0; column < cinfo->MCUs_per_row; ++column) {
        const bool lastColumn = column + 1 == cinfo->MCUs_per_row;
        int n = 0;
        for (int ci = 0; ci < cinfo->comps_in_scan; ++ci) {
            jpeg_component_info* comp = cinfo->cur_comp_info[ci];
            const int across = lastColumn ? comp->last_col_width : comp->MCU_width;
            const int first = static_cast<int>(column) * comp->MCU_width;
            for (int y = 0; y < comp->MCU_height; ++y) {
                const int row = b.row * comp->MCU_height + y;
                for (int x = 0; x < comp->MCU_width; ++x) {
                    mcu[n + x] = blockAt(b, comp->component_index, row, first + x);
                }
                if (!lastRow || y < comp->last_row_height) {
                    if (changed[column] || b.allChanged) {
                        b.forwardDct(cinfo, comp, input[comp->component_index], mcu[n],
                                     static_cast<JDIMENSION>(y * DCTSIZE),
                                     static_cast<JDIMENSION>(first * DCTSIZE),
                                     static_cast<JDIMENSION>(across));
                    }
                    // Past the right edge: blocks of the last one's DC alone.
                    for (int x = across; x < comp->MCU_width; ++x) {
                        std::fill(mcu[n + x][0], mcu[n + x][0] + DCTSIZE2, JCOEF{0});
                        mcu[n + x][0][0] = mcu[n + x - 1][0][0];
                    }
                } else {
                    // Past the bottom: blocks of the DC of the block before them.
                    for (int x = 0; x < comp->MCU_width; ++x) {
                        std::fill(mcu[n + x][0], mcu[n + x][0] + DCTSIZE2, JCOEF{0});
                        mcu[n + x][0][0] = mcu[n - 1][0][0];
                    }
                }
                n += comp->MCU_width;
            }
        }
        if (!cinfo->entropy->encode_mcu(cinfo, mcu)) {
            return FALSE;
        }
    }
    return TRUE;
}

} // namespace

struct JpegCompressor::State {
    jpeg_compress_struct cinfo{};
    ErrorManager err{};
    Destination dest{};
    std::vector<std::uint8_t> bytes;
    std::vector<JSAMPROW> rows;
    Blocks blocks;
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

bool run(jpeg_compress_struct& cinfo, ErrorManager& err, JSAMPROW* rows, int height, bool completeTables,
         Blocks& blocks) {
    if (setjmp(err.jump)) {
        jpeg_abort_compress(&cinfo);
        return false;
    }
    jpeg_start_compress(&cinfo, TRUE);
    // The library made its modules anew: the hooks go on again.
    blocks.colorConvert = cinfo.cconvert->color_convert;
    blocks.forwardDct = cinfo.fdct->forward_DCT;
    cinfo.cconvert->color_convert = convertChanged;
    cinfo.fdct->forward_DCT = transformChanged;
    if (!completeTables) {
        // One pass: no copy of the blocks kept.
        cinfo.coef->compress_data = encodeRow;
    }
    cinfo.client_data = &blocks;
    // One row of blocks at a time: the library transforms each as soon as it has all its rows.
    while (cinfo.next_scanline < cinfo.image_height) {
        blocks.row = static_cast<int>(cinfo.next_scanline) / kBlock;
        jpeg_write_scanlines(
            &cinfo, rows + cinfo.next_scanline,
            std::min(static_cast<JDIMENSION>(height) - cinfo.next_scanline, JDIMENSION{kBlock}));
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
    s.blocks.setUp(width, height);
}

JpegCompressor::~JpegCompressor() = default;

std::span<const std::uint8_t> JpegCompressor::compress(const std::uint8_t* rows, int stride,
                                                       const std::uint8_t* previous, int previousStride) {
    State& s = *state_;
    Blocks& blocks = s.blocks;
    // Every so often a picture gets Huffman tables made for it, which the pictures after it
    // use too: a desktop's flat areas then cost a bit or two per block where the standard tables
    // take six. Tables made for each picture would take twice the time.
    const bool refresh = pictures_ % kTableRefresh == 0;
    if (previous && blocks.kept) {
        blocks.compare(rows, stride, previous, previousStride, width_, height_);
    } else {
        blocks.allChange();
    }
    if (!blocks.anyChanged && !refresh && size_ > 0) {
        // The same picture with the same tables: the same bytes.
        ++pictures_;
        return {s.bytes.data(), size_};
    }
    blocks.kept = false;
    size_ = 0;
    for (int y = 0; y < height_; ++y) {
        s.rows[static_cast<std::size_t>(y)] =
            const_cast<JSAMPROW>(rows + static_cast<std::ptrdiff_t>(stride) * y); // only read
    }
    blocks.base = rows;
    blocks.stride = stride;
    s.cinfo.optimize_coding = refresh ? TRUE : FALSE;
    if (!run(s.cinfo, s.err, s.rows.data(), height_, refresh, blocks)) {
        throw MovieError(std::string("JPEG compression failed: ") + s.err.message);
    }
    blocks.kept = true;
    ++pictures_;
    size_ = s.bytes.size() - s.dest.pub.free_in_buffer;
    return {s.bytes.data(), size_};
}

} // namespace tillowen::movie
