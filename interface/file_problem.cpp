// The problem file read by the file entry's reader and checked, then held flat for the solve.

#include "interface/file_problem.h"

#include <cstddef>
#include <string>
#include <vector>

#include "interface/input_reader.h"
#include "interface/record_check.h"
#include "kelvani/legacy/input_ag.h"
#include "legacy/record_problem.h"

namespace kelvani {

FileRead ReadFileProblem(const std::string& path, SolveLimits& limits) {
    FileRead read;
    InputAg record;
    // The reader joins the folder text and the file name in the folder's buffer: the whole path is the
    // file name here, after an empty folder text.
    std::string name = path;
    std::vector<char> folder(path.size() + 1, '\0');
    ReceiveRecord(record, name.data(), folder.data(), limits);
    read.fault = FindRecordFault(record);
    if (!read.ok()) return read;

    FileProblem& held = read.problem;
    limits.Claim(BytesOf(record.data.size(), static_cast<std::size_t>(record.dimension) * sizeof(double)),
                 "a flat copy of the data points");
    held.problem = ProblemOfRecord(record, held.points);
    held.alpha = record.region_param;
    held.objective_place = PlaceOfField(record, InputAg::Field::kObjective);
    return read;
}

}  // namespace kelvani
