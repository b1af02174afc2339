#include "picture/internal/jpeg_scans.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <vector>

namespace toolkit::detail {

namespace {

// The file from a point on, read forward in large pieces.
class Bytes {
  public:
    Bytes(Session& session, long long from)
        : session_(session), position_(from), buffer_(std::size_t{64} << 10) {}

    // The next byte; false at the end of the file, and once the decode is no longer wanted.
    bool Next(unsigned& byte) {
        if (at_ == size_ && !Fill()) return false;
        byte = buffer_[at_++];
        return true;
    }
    bool Skip(long long count) {
        while (count > 0) {
            if (at_ == size_ && !Fill()) return false;
            const auto step = static_cast<std::size_t>(
                std::min<long long>(count, static_cast<long long>(size_ - at_)));
            at_ += step;
            count -= static_cast<long long>(step);
        }
        return true;
    }
    // To the next 0xFF, not past it.
    bool FindMarkerByte() {
        for (;;) {
            const void* found = std::memchr(buffer_.data() + at_, 0xFF, size_ - at_);
            if (found) {
                at_ = static_cast<std::size_t>(static_cast<const unsigned char*>(found) -
                                               buffer_.data());
                return true;
            }
            at_ = size_;
            if (!Fill()) return false;
        }
    }
    // The file offset of the next byte.
    long long Offset() const { return position_ - static_cast<long long>(size_ - at_); }
    bool Stopped() const { return stopped_; }

  private:
    bool Fill() {
        if (session_.steps && session_.steps->read) session_.steps->read();
        if (detail::Stopped(session_)) {
            stopped_ = true;
            return false;
        }
        ssize_t got = 0;
        do {
            got = ::pread(session_.source.fd, buffer_.data(), buffer_.size(), position_);
        } while (got < 0 && errno == EINTR);
        if (got <= 0) return false;
        position_ += got;
        at_ = 0;
        size_ = static_cast<std::size_t>(got);
        return true;
    }

    Session& session_;
    long long position_;
    std::vector<unsigned char> buffer_;
    std::size_t at_ = 0;
    std::size_t size_ = 0;
    bool stopped_ = false;
};

// A scan as its header gives it.
struct Scan {
    int count = 0;
    int components[MAX_COMPS_IN_SCAN] = {};  // indexes into the frame's components
    int acTables[MAX_COMPS_IN_SCAN] = {};
    int ss = 0, se = 0, ah = 0, al = 0;
};

// Whether a Huffman table of these code counts (by length, from 1) is one libjpeg accepts.
bool CodesFit(const unsigned counts[17]) {
    unsigned total = 0;
    int first = 0;
    int last = 0;
    for (int length = 1; length <= 16; ++length) {
        total += counts[length];
        if (counts[length] == 0) continue;
        if (first == 0) first = length;
        last = length;
    }
    if (total > 256) return false;
    long code = 0;
    for (int length = first; first > 0 && length <= last; ++length) {
        code += counts[length];
        if (code >= (1L << length)) return false;
        code <<= 1;
    }
    return true;
}

// The walk over the file's segments, keeping account as libjpeg does of what is known of each
// coefficient: -1 nothing, else the bits its last scan left out.
class Walk {
  public:
    explicit Walk(Session& session, long long from)
        : session_(session), c_(session.cinfo), bytes_(session, from), keptFrom_(from) {
        for (auto& component : bits_) std::fill(std::begin(component), std::end(component), -1);
        for (int i = 0; i < NUM_HUFF_TBLS; ++i) {
            const JHUFF_TBL* table = c_.ac_huff_tbl_ptrs[i];
            if (!table) continue;
            unsigned counts[17] = {};
            for (int length = 1; length <= 16; ++length) counts[length] = table->bits[length];
            acTables_[i] = CodesFit(counts);
        }
    }

    ScanWalk Run() {
        Scan first;
        first.count = c_.comps_in_scan;
        for (int i = 0; i < first.count; ++i) {
            first.components[i] = c_.cur_comp_info[i]->component_index;
            first.acTables[i] = c_.cur_comp_info[i]->ac_tbl_no;
        }
        first.ss = c_.Ss;
        first.se = c_.Se;
        first.ah = c_.Ah;
        first.al = c_.Al;
        if (!Account(first)) return ScanWalk::kWhole;
        bool kept = Kept(first);
        for (;;) {
            // The scan's data ends at the first marker that is neither a restart nor a
            // stuffed 0xFF.
            long long end = 0;
            unsigned marker = 0;
            if (!ScanEnd(end, marker)) return Ended();
            if (!kept) Drop(dropFrom_, end);
            // The segments up to the next scan.
            while (marker != kStartOfScan) {
                if (marker == kEndOfImage) return Finish(bytes_.Offset());
                if (!Segment(marker) || !NextMarker(marker)) return Ended();
            }
            const long long at = bytes_.Offset() - 2;
            Scan scan;
            if (!ReadScanHeader(scan)) return Ended();
            if (++scans_ > kMaxScans) return ScanWalk::kTooMany;
            if (!Account(scan)) return ScanWalk::kWhole;
            kept = Kept(scan);
            if (!kept) dropFrom_ = at;
        }
    }

    // The parts of the file to read, once Run has shortened it.
    std::vector<ByteRange> TakeKept() { return std::move(kept_); }

  private:
    static constexpr unsigned kStartOfScan = 0xDA;
    static constexpr unsigned kEndOfImage = 0xD9;

    ScanWalk Ended() const { return bytes_.Stopped() ? ScanWalk::kStopped : ScanWalk::kWhole; }

    bool Kept(const Scan& scan) const {
        return scan.ss == 0 || !session_.dcOnly[scan.components[0]];
    }

    void Drop(long long from, long long to) {
        if (from > keptFrom_) kept_.push_back({keptFrom_, from - keptFrom_});
        keptFrom_ = to;
    }

    // Checks the scan as libjpeg does, and takes it into the account; false for a scan that
    // libjpeg would refuse or warn about.
    bool Account(const Scan& scan) {
        if (scan.count < 1 || scan.count > MAX_COMPS_IN_SCAN) return false;
        const bool dc = scan.ss == 0;
        if (dc ? scan.se != 0 : (scan.count != 1 || scan.se < scan.ss || scan.se >= DCTSIZE2)) {
            return false;
        }
        if (scan.al > 13 || (scan.ah != 0 && scan.al != scan.ah - 1)) return false;
        for (int i = 0; i < scan.count; ++i) {
            int* known = bits_[scan.components[i]];
            if (!dc && known[0] < 0) return false;
            // A Huffman-coded AC scan is left out only where libjpeg would accept its table.
            if (!dc && !c_.arith_code &&
                (scan.acTables[i] >= NUM_HUFF_TBLS || !acTables_[scan.acTables[i]])) {
                return false;
            }
            for (int k = scan.ss; k <= scan.se; ++k) {
                if (scan.ah != std::max(known[k], 0)) return false;
                known[k] = scan.al;
            }
        }
        return true;
    }

    bool ScanEnd(long long& end, unsigned& marker) {
        for (;;) {
            if (!bytes_.FindMarkerByte()) return false;
            end = bytes_.Offset();
            unsigned byte = 0;
            do {
                if (!bytes_.Next(byte)) return false;
            } while (byte == 0xFF);
            if (byte == 0 || (byte >= 0xD0 && byte <= 0xD7)) continue;
            marker = byte;
            return true;
        }
    }

    // The marker of the next segment, which must follow the last with nothing between.
    bool NextMarker(unsigned& marker) {
        unsigned byte = 0;
        if (!bytes_.Next(byte) || byte != 0xFF) return false;
        do {
            if (!bytes_.Next(byte)) return false;
        } while (byte == 0xFF);
        marker = byte;
        return true;
    }

    bool Length(long long& length) {
        unsigned high = 0;
        unsigned low = 0;
        if (!bytes_.Next(high) || !bytes_.Next(low)) return false;
        length = static_cast<long long>((high << 8) | low) - 2;
        return length >= 0;
    }

    // A segment between scans that libjpeg reads and the shortened file keeps: tables, restart
    // intervals, application data, comments. Any other marker is left to libjpeg whole.
    bool Segment(unsigned marker) {
        const bool known = marker == 0xC4 || marker == 0xDB || marker == 0xDD || marker == 0xCC ||
                           marker == 0xFE || (marker >= 0xE0 && marker <= 0xEF);
        long long length = 0;
        if (!known || !Length(length)) return false;
        if (marker != 0xC4) return bytes_.Skip(length);
        while (length > 0) {
            unsigned index = 0;
            unsigned counts[17] = {};
            unsigned total = 0;
            if (!bytes_.Next(index)) return false;
            for (int i = 1; i <= 16; ++i) {
                if (!bytes_.Next(counts[i])) return false;
                total += counts[i];
            }
            length -= 17 + static_cast<long long>(total);
            if (total > 256 || length < 0 || !bytes_.Skip(total)) return false;
            if ((index & 0x10) && index - 0x10 < NUM_HUFF_TBLS) {
                acTables_[index - 0x10] = CodesFit(counts);
            }
        }
        return length == 0;
    }

    bool ReadScanHeader(Scan& scan) {
        long long length = 0;
        unsigned count = 0;
        if (!Length(length) || !bytes_.Next(count)) return false;
        if (count < 1 || count > MAX_COMPS_IN_SCAN || length != 4 + 2 * count) return false;
        scan.count = static_cast<int>(count);
        for (int i = 0; i < scan.count; ++i) {
            unsigned id = 0;
            unsigned tables = 0;
            if (!bytes_.Next(id) || !bytes_.Next(tables)) return false;
            int found = -1;
            for (int ci = 0; ci < c_.num_components; ++ci) {
                if (static_cast<unsigned>(c_.comp_info[ci].component_id) == id) {
                    found = ci;
                    break;
                }
            }
            if (found < 0 ||
                std::find(scan.components, scan.components + i, found) != scan.components + i) {
                return false;
            }
            scan.components[i] = found;
            scan.acTables[i] = static_cast<int>(tables & 15);
        }
        unsigned ss = 0;
        unsigned se = 0;
        unsigned approximation = 0;
        if (!bytes_.Next(ss) || !bytes_.Next(se) || !bytes_.Next(approximation)) return false;
        scan.ss = static_cast<int>(ss);
        scan.se = static_cast<int>(se);
        scan.ah = static_cast<int>(approximation >> 4);
        scan.al = static_cast<int>(approximation & 15);
        return true;
    }

    // At the end marker: the file is shortened where every coefficient is known whole and
    // something was left out.
    ScanWalk Finish(long long end) {
        for (int ci = 0; ci < c_.num_components; ++ci) {
            for (const int known : bits_[ci]) {
                if (known != 0) return ScanWalk::kWhole;
            }
        }
        if (kept_.empty() && keptFrom_ == start_) return ScanWalk::kWhole;
        kept_.push_back({keptFrom_, end - keptFrom_});
        return ScanWalk::kShortened;
    }

    Session& session_;
    const jpeg_decompress_struct& c_;
    Bytes bytes_;
    long long keptFrom_;
    long long start_ = keptFrom_;
    long long dropFrom_ = 0;
    int scans_ = 1;
    int bits_[MAX_COMPONENTS][DCTSIZE2];
    bool acTables_[NUM_HUFF_TBLS] = {};
    std::vector<ByteRange> kept_;
};

}  // namespace

ScanWalk ShortenScans(Session& session) {
    jpeg_decompress_struct& c = session.cinfo;
    FileSource& source = session.source;
    bool any = false;
    for (int ci = 0; ci < c.num_components; ++ci) {
        session.dcOnly[ci] = c.comp_info[ci].DCT_scaled_size == 1;
        any = any || session.dcOnly[ci];
    }
    // The walk starts where libjpeg stands: at the first scan's data, its header read.
    const long long start = source.position - static_cast<long long>(source.bytes_in_buffer);
    ScanWalk outcome = ScanWalk::kWhole;
    std::optional<Walk> walk;
    if (any && c.progressive_mode && !source.ended && source.parts.empty()) {
        outcome = walk.emplace(session, start).Run();
    }
    if (outcome != ScanWalk::kShortened) {
        std::fill(std::begin(session.dcOnly), std::end(session.dcOnly), false);
        return outcome;
    }
    source.parts = walk->TakeKept();
    source.part = 0;
    source.partDone = 0;
    source.bytes_in_buffer = 0;
    // Smoothing guesses the AC coefficients of the blocks from their neighbours' DC, where
    // scans have yet to give them: those left out would count as missing.
    c.do_block_smoothing = FALSE;
    UseOwnArrays(session);
    return ScanWalk::kShortened;
}

}  // namespace toolkit::detail
