// The progress bar and its drawing thread.

#include "progress.hpp"

#include <cmath>
#include <ostream>

#include "pachisim/render/format.hpp"

namespace pachisim::cli {
namespace {

constexpr int kBarColumns = 24;
constexpr auto kRedrawInterval = std::chrono::milliseconds(200);

std::string clockText(double seconds) {
    const auto s = static_cast<std::uint64_t>(std::ceil(seconds));
    const std::uint64_t h = s / 3600, m = s / 60 % 60, sec = s % 60;
    const std::string mm = (h > 0 && m < 10 ? "0" : "") + std::to_string(m);
    return (h > 0 ? std::to_string(h) + ":" : "") + mm + ":" + (sec < 10 ? "0" : "") + std::to_string(sec);
}

}  // namespace

std::string progressLine(std::uint64_t done, std::uint64_t total, double seconds, std::string_view unit) {
    const auto filled = total == 0 ? kBarColumns : static_cast<int>(done * kBarColumns / total);
    std::string line = "[" + std::string(static_cast<std::size_t>(filled), '#') +
                       std::string(static_cast<std::size_t>(kBarColumns - filled), '.') + "]  " +
                       std::to_string(done) + "/" + std::to_string(total) + " " + std::string(unit);
    if (done == 0 || seconds <= 0) return line + "  --:-- left";
    const double rate = static_cast<double>(done) / seconds;
    line += "  " + render::formatFixed(rate, rate < 10 ? 2 : rate < 100 ? 1 : 0) + " " + std::string(unit) + "/s  " +
            clockText(static_cast<double>(total - done) / rate) + " left";
    return line;
}

Progress::Progress(std::ostream& err, std::uint64_t total, std::string_view unit, bool enabled)
    : err_(err), total_(total), unit_(unit) {
    if (!enabled) return;
    draw();
    reporter_ = std::thread([this] {
        std::unique_lock lock(mutex_);
        while (!wake_.wait_for(lock, kRedrawInterval, [this] { return stop_; })) draw();
    });
}

Progress::~Progress() {
    if (!reporter_.joinable()) return;
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_one();
    reporter_.join();
    err_ << '\r' << std::string(width_, ' ') << '\r' << std::flush;
}

void Progress::draw() {
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    const std::string line = progressLine(done_.load(std::memory_order_relaxed), total_, seconds, unit_);
    // Pad over the rest of a longer earlier line.
    err_ << '\r' << line << std::string(width_ > line.size() ? width_ - line.size() : 0, ' ') << std::flush;
    width_ = std::max(width_, line.size());
}

}  // namespace pachisim::cli
