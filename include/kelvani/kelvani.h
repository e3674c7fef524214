/* The library's plain entry for C and C++ hosts.
 *
 * One call of SolveSLP_WMTR is one run: it reads the problem file, solves the stochastic linear
 * program over the trimmed region of the problem's data, and writes the report "slp-WMTR.dat" (and,
 * for three-dimensional problems, the visualisation files "tmp_vis_dt.dat", "tmp_vis_fc.dat" and
 * "tmp_vis_rg.dat") into the process's current working folder. Runs must not overlap in one process.
 */
#ifndef KELVANI_KELVANI_H
#define KELVANI_KELVANI_H

#include "kelvani/export.h"

#ifdef __cplusplus
extern "C" {
#endif

/* What SolveSLP_WMTR returns. */
enum KelvaniReturnCode {
    /* A solve ran; the report holds its outcome: the optimal x, "The solution is unlimited" or
     * "No solution". */
    KELVANI_SOLVED = 0,
    /* The problem file is missing, unreadable, a folder, ends early, holds a malformed token, or gives
     * d < 1, n < 1 or a zero objective vector. The report holds one line "Error: ..." that says what is
     * wrong and where; the visualisation files are left as they were. */
    KELVANI_PROBLEM_REJECTED = 1,
    /* The problem was read, but the region it names has no defined weights, or the solve could not
     * certify an outcome. The report holds one line "Error: ...". */
    KELVANI_SOLVE_FAILED = 2,
    /* Memory ran out. The report holds one line "Error: out of memory ...". */
    KELVANI_OUT_OF_MEMORY = 3,
    /* The report could not be written into the current working folder; any report found there is
     * not from this call. */
    KELVANI_REPORT_UNWRITABLE = 4
};

/* Solves the problem in the file whose path is *folder followed by *file_name. The text *folder points
 * to is extended in place by *file_name (its buffer needs room for both texts and the terminator) and
 * holds the joined path afterwards. Returns a KelvaniReturnCode; never lets an exception out. */
KELVANI_API int SolveSLP_WMTR(char** file_name, char** folder);

/* The number of passes of the facet walk in the latest call of SolveSLP_WMTR that returned
 * KELVANI_SOLVED; 0 after any other call and before the first. */
KELVANI_API int kelvani_last_passes(void);

/* The library's version, e.g. "0.1.0". */
KELVANI_API const char* kelvani_version(void);

#ifdef __cplusplus
}
#endif

#endif /* KELVANI_KELVANI_H */
