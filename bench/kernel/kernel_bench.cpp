// Reading every entry of a packed archive, and the Repository's look-up by
// name as the modules do it every frame.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "kernel/bod_archive.h"
#include "kernel/repository.h"
#include "tools/bod_pack/bod_writer.h"

namespace {

// An archive shaped like the game's data: many small files and a few large
// ones (models and textures).
std::string make_archive(std::size_t* total_bytes, std::vector<std::string>* names) {
    std::vector<bod_pack::PackEntry> entries;
    for (int i = 0; i < 400; ++i) {
        // Every 40th entry (i = 0, 40, …, 360, so ten of them) is 512 KiB, standing for models and
        // textures; the rest are 4 KiB plus (i * 97) % 8192 bytes, so i = 1 gives 4096 + 97 = 4193
        // bytes.
        const std::size_t size = (i % 40 == 0) ? 512 * 1024 : 4 * 1024 + (i * 97) % 8192;
        bod_pack::PackEntry entry;
        // Names use backslash separators, matching the archive names the benchmark reads back.
        entry.name = "data\\levels\\world\\file_" + std::to_string(i) + ".bin";
        // Each entry is filled with the low byte of its index, so neighbouring entries hold
        // different bytes.
        entry.data.assign(size, static_cast<std::uint8_t>(i));
        *total_bytes += size;
        // The names are kept in the order they were written; the benchmark reads them back in that
        // order.
        names->push_back(entry.name);
        entries.push_back(std::move(entry));
    }
    std::vector<std::uint8_t> archive;
    std::string error;
    bod_pack::build_archive(entries, archive, error);
    // The process id in the name keeps two runs at once from sharing one file.
    const std::string path = "/tmp/zorels_bench_" + std::to_string(getpid()) + ".bod";
    std::FILE* file = std::fopen(path.c_str(), "wb");
    std::fwrite(archive.data(), 1, archive.size(), file);
    std::fclose(file);
    return path;
}

void BM_ReadEveryArchiveEntry(benchmark::State& state) {
    std::size_t total = 0;
    std::vector<std::string> names;
    const std::string path = make_archive(&total, &names);
    BodArchive archive;
    if (archive.open(path) != 0) {
        state.SkipWithError("archive did not open");
        return;
    }
    // One buffer serves every read: resize only grows the allocation when a larger entry comes
    // along.
    std::vector<std::uint8_t> buffer;
    for (auto _ : state) {
        for (const std::string& name : names) {
            std::uint32_t size = 0;
            // The size is asked before each read so the buffer fits the entry that read_file
            // writes into it.
            archive.get_file_size(name, &size);
            buffer.resize(size);
            archive.read_file(name, buffer.data());
            benchmark::DoNotOptimize(buffer.data());
        }
    }
    // Bytes per iteration are the total of all entry sizes, so the reported rate is archive read
    // throughput.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(total));
    std::remove(path.c_str());
}
BENCHMARK(BM_ReadEveryArchiveEntry)->Unit(benchmark::kMillisecond);

void BM_RepositoryLookUpByName(benchmark::State& state) {
    char instance = 0;
    Repository repository;
    // The address of a local char is handed over as the instance pointer; only its address is used
    // here.
    repository.add_default_variables(&instance);
    const std::string names[] = {"Engine - Running", "Active - Camera", "Render - Resolution X",
                                 "Debug - Pause Physic"};
    std::size_t i = 0;
    for (auto _ : state) {
        // These three outputs are reset each iteration so DoNotOptimize sees this iteration's
        // result.
        bool running = false;
        void* pointer = nullptr;
        std::uint32_t number = 0;
        // i++ & 3 cycles through the four cases in turn, so each kind of look-up takes a quarter
        // of the iterations.
        switch (i++ & 3) {
            case 0: repository.get_bool(names[0], &running); break;
            case 1: repository.get_pointer(names[1], &pointer); break;
            case 2: repository.get_number(names[2], &number); break;
            default: repository.set_bool(names[3], false); break;
        }
        benchmark::DoNotOptimize(running);
        benchmark::DoNotOptimize(pointer);
        benchmark::DoNotOptimize(number);
    }
    // One item per iteration: each iteration does exactly one look-up or set.
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_RepositoryLookUpByName);

}  // namespace
