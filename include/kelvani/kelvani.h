/* The library's supported interface: its plain entries for C and C++ hosts.
 *
 * The file entry: one call of SolveSLP_WMTR is one run: it reads the problem file, solves the
 * stochastic linear program over the trimmed region of the problem's data, and writes the report
 * "slp-WMTR.dat" (and, for three-dimensional problems, the visualisation files "tmp_vis_dt.dat",
 * "tmp_vis_fc.dat" and "tmp_vis_rg.dat") into the process's current working folder. Runs must not
 * overlap in one process.
 *
 * The in-memory entry: kelvani_solve takes the problem in memory, in double precision, and fills a
 * result. It touches no file, no folder and no process-wide variable, so any number of threads may
 * solve at once.
 */
#ifndef KELVANI_KELVANI_H
#define KELVANI_KELVANI_H

#include <stddef.h>

#include "kelvani/export.h"

#ifdef __cplusplus
extern "C" {
#endif

/* What SolveSLP_WMTR returns. */
enum KelvaniReturnCode {
    /* A solve ran; the report holds its outcome: the optimal x, "The solution is unlimited" or
     * "No solution". */
    KELVANI_SOLVED = 0,
    /* The problem file is missing, unreadable, a folder or another file that is not a regular one (a
     * FIFO, a device: refused without waiting), changed while it was read, ends early, holds a
     * malformed token, or gives d < 1, n < 1 or a zero objective vector. The report holds one line
     * "Error: ..." that says what is wrong and where; the visualisation files are left as they were. */
    KELVANI_PROBLEM_REJECTED = 1,
    /* The problem was read, but the region it names has no defined weights (alpha outside the kind's
     * range, see kelvani_problem), an option or one of the environment variables below holds a value
     * outside its range (checked with the region, before the solve), or the solve could not certify an
     * outcome. The report holds one line "Error: ...". */
    KELVANI_SOLVE_FAILED = 2,
    /* Memory ran out. The report holds one line "Error: out of memory ...". */
    KELVANI_OUT_OF_MEMORY = 3,
    /* The report or a visualisation file could not be written completely into the current working
     * folder (no folder or no right to write there, a full device, a file-size limit with SIGXFSZ
     * ignored). The report then holds one line "Error: ..." that names the file, when that line can
     * still be written; otherwise no report of this call is left (a partly written one is removed),
     * and any report found there is an earlier one. */
    KELVANI_REPORT_UNWRITABLE = 4,
    /* The run's time limit passed before the solve decided an outcome. The report holds one line
     * "Error: time limit reached: ...". */
    KELVANI_RUN_TIMED_OUT = 5,
    /* The host's cancel callback stopped the solve before it decided an outcome. The report holds one
     * line "Error: cancelled: ...". */
    KELVANI_RUN_CANCELLED = 6
};

/* Solves the problem in the file whose path is *folder followed by *file_name. The text *folder points
 * to is extended in place by *file_name (its buffer needs room for both texts and the terminator) and
 * holds the joined path afterwards. Returns a KelvaniReturnCode; never lets an exception out.
 * The method, the thread limit and the limits come from the environment: KELVANI_METHOD ("exact" or
 * "walk"), KELVANI_THREADS (a count above the machine's cores is cut to them), KELVANI_TIME_LIMIT
 * (seconds) and KELVANI_MEMORY_LIMIT (bytes); unset, the exact method on every core without limits. A
 * malformed value ends the run in KELVANI_SOLVE_FAILED with a report that names the variable. */
KELVANI_API int SolveSLP_WMTR(char** file_name, char** folder);

/* The number of passes of the facet walk in the latest call of SolveSLP_WMTR that returned
 * KELVANI_SOLVED; 0 after any other call and before the first. */
KELVANI_API int kelvani_last_passes(void);

/* The time the latest solve of SolveSLP_WMTR took, from the start of its search to its end (the span of
 * the first entry of the exported list `timestamps`), in seconds; 0 before the first solve. A call
 * refused before its solve leaves both as they were.
 *   kelvani_last_solve_seconds: elapsed (wall-clock) time, what a user waits;
 *   kelvani_last_cpu_seconds:   processor time summed over every thread the solve used (the first
 *                               entry of `timestamps`), so larger than the elapsed time when the solve
 *                               runs side by side. */
KELVANI_API double kelvani_last_solve_seconds(void);
KELVANI_API double kelvani_last_cpu_seconds(void);

/* The library's version, e.g. "0.1.0". */
KELVANI_API const char* kelvani_version(void);

/* ---- The in-memory entry ---- */

/* The outcome of kelvani_solve: minimise c.x subject to a.x >= b for every a in the region. */
enum KelvaniStatus {
    KELVANI_OPTIMAL = 0,     /* x is the optimum; the final facet decides it */
    KELVANI_UNLIMITED = 1,   /* c.x can fall without bound */
    KELVANI_NO_SOLUTION = 2, /* the origin lies in the region: no x meets the constraint */
    KELVANI_ERROR = 3,       /* the problem was refused or could not be solved; the result says why */
    /* The solve stopped short of an outcome; the result's error says after how long and how many
     * iterations. */
    KELVANI_TIME_LIMIT_REACHED = 4, /* options.time_limit_seconds passed */
    KELVANI_CANCELLED = 5,          /* options.cancel asked to stop */
    /* Memory ran out, or the solve would have needed more than options.memory_limit_bytes (it stopped
     * before allocating); the error says which and how much. */
    KELVANI_MEMORY_EXHAUSTED = 6
};

/* A problem held by the caller, read only during the call (the exact solve reads the points where they
 * are, without copying them). The exact solve works on these doubles as given; the walk
 * (KELVANI_METHOD_WALK) rounds every number to single precision first, as the file entry reads a
 * problem file, and refuses a number that is not zero and has no normal single-precision rounding
 * (beyond about 3.4e38 or below about 1.2e-38 in magnitude). */
typedef struct kelvani_problem {
    int dimension;            /* d >= 1 */
    const double* objective;  /* c: d finite entries, not all zero */
    double rhs;               /* b, finite */
    /* "zonoid", "ECH", "ECH*", "geometrical", "manual" or "general", matched exactly; any other word is
     * refused (the file entry alone weights it like "zonoid"). */
    const char* region_kind;
    /* alpha, inside the kind's range: zonoid 0 < alpha < 1, ECH 0 < alpha <= 0.5, ECH* 0 < alpha < 1,
     * geometrical 0 <= alpha < 1; not used by "manual" and "general". Outside it the solve is refused. */
    double region_param;
    int point_count;          /* n >= 1 */
    const double* points;     /* n * d finite entries, row-major: point j is points[j*d] ... points[j*d + d-1] */
    /* "general" only: n finite, non-negative weights, not all zero, given in any order. They are scaled
     * to sum 1 first (so any multiple of them gives the same region), then cleaned as every kind's are
     * (weights below 1/(100 n) become 0, the rest are scaled to sum 1). Ignored for other kinds. */
    const double* weights;
} kelvani_problem;

/* How a solve finds its answer. */
enum KelvaniMethod {
    /* The default: the linear program over the region's vertices, solved exactly in double precision
     * on the caller's numbers (column generation, one sort of the projections per vertex) and
     * certified on the data. */
    KELVANI_METHOD_EXACT = 0,
    /* The facet walk along the objective ray in single precision, on the problem rounded to single
     * precision; its answer is reported with the walk's own arithmetic where it certifies against the
     * exact one on the rounded problem, that exact answer otherwise. */
    KELVANI_METHOD_WALK = 1
};

/* What a solve has found so far, given to options.progress. */
typedef struct kelvani_progress {
    /* Steps so far: oracle calls of the exact solve's column generation and passes of the walk. */
    int iterations;
    /* Bounds on the optimal c.x found so far, lower <= c.x* <= upper; NaN while none is known (before
     * the exact solve knows that the ray meets the region, and during the walk). */
    double lower_bound;
    double upper_bound;
    /* Elapsed (wall-clock) seconds since the call began. */
    double seconds;
} kelvani_progress;

/* How to solve. A zeroed struct, or a NULL pointer, gives the defaults. */
typedef struct kelvani_options {
    /* Threads one solve may use, 0 letting the library choose (every core the process may use); a count
     * above the cores the process may use is cut to them. The result is the same for every count.
     * Negative counts are refused. */
    int threads;
    /* Non-zero: for an optimum, list facets, the deciding facet last: the walk's the facets it stood
     * on, in its single precision; the exact solve's the facet of the region its ray enters through
     * and the neighbours across each of its edges (for d = 2 its two ends; for d > 3 the solve's facet
     * alone), read off the data in double precision. The result's normal and h are the solve's own,
     * which for the exact solve match the deciding facet's to the solve's tolerance. */
    int keep_facets;
    /* Non-zero, with keep_facets and d = 3: give every listed facet its corners. */
    int keep_corners;
    /* A KelvaniMethod; 0 is the exact solve. */
    int method;
    /* Elapsed (wall-clock) seconds the call may take, 0 for no limit; past it the solve stops with
     * KELVANI_TIME_LIMIT_REACHED. Checked inside every step of the solve (the passes over the points,
     * the factorisations, the master problem's pivots): a call returns a few milliseconds of work after
     * the limit, and the time it takes to release what the solve holds. Negative or NaN is refused. */
    double time_limit_seconds;
    /* Bytes the solve's large allocations may take together (its copies of the points, the region's
     * weights and buffers, the factorisations, the master problem, its vectors of d entries, the walk's
     * engine and the facets it records), 0 for no limit. Each is
     * checked before it is made; a solve that would pass the limit stops with KELVANI_MEMORY_EXHAUSTED
     * without making it. The caller's own arrays are not counted. */
    size_t memory_limit_bytes;
    /* Called at every step and wherever the time limit is checked on the calling thread (for the file
     * entry also while the problem file is read), on the calling thread; a non-zero answer stops the
     * solve with KELVANI_CANCELLED. NULL: never stopped. */
    int (*cancel)(void* user_data);
    /* Called at every step, on the calling thread, with the progress so far; NULL: not called. */
    void (*progress)(const kelvani_progress* progress, void* user_data);
    /* Handed unchanged to cancel and progress. */
    void* user_data;
} kelvani_options;

/* A facet of the region: its hyperplane is { y : normal . y + h = 0 }, normal pointing outward. */
typedef struct kelvani_facet {
    double* normal;    /* d entries, unit length */
    double h;
    int corner_count;  /* 0 unless corners were asked for */
    double* corners;   /* corner_count * d entries, row-major, in boundary order */
} kelvani_facet;

/* Room for the result's texts; longer texts are cut to fit. */
#define KELVANI_TEXT_SIZE 1024

/* What kelvani_solve found. The library allocates x, normal and facets; kelvani_result_free
 * releases them. */
typedef struct kelvani_result {
    int status;             /* a KelvaniStatus */
    int dimension;          /* d: the length of x, normal and each facet's normal */
    double* x;              /* KELVANI_OPTIMAL: the optimal x, d entries; NULL otherwise */
    double objective_value; /* KELVANI_OPTIMAL: c.x, summed from index 0; NaN otherwise */
    double* normal;         /* KELVANI_OPTIMAL: the deciding facet's unit normal u, d entries; NULL otherwise */
    double h;               /* KELVANI_OPTIMAL: its term h, so that x = -(b/h) u; NaN otherwise */
    int passes;             /* passes of the facet walk (KELVANI_METHOD_WALK); 0 for the exact solve */
    int oracle_calls;       /* calls of the region's support oracle (one sort of the projections each) */
    char certificate[KELVANI_TEXT_SIZE]; /* the check that decided the outcome; empty after an error */
    char error[KELVANI_TEXT_SIZE];       /* any status from KELVANI_ERROR on: what went wrong; empty otherwise */
    int facet_count;
    kelvani_facet* facets;  /* facet_count facets when kept; NULL otherwise */
    /* ---- Since version 1 of the library (libkelvani.so.1) ---- */
    /* Steps of the solve: oracle calls of the column generation, passes of the walk. */
    int iterations;
    /* Calls of the support oracle on a sample of the cloud that preceded the calls on the whole cloud
     * (counted apart from oracle_calls). */
    int sample_calls;
    /* Elapsed (wall-clock) seconds of the solve, from its start to its end or its stop. */
    double solve_seconds;
    /* KELVANI_OPTIMAL and KELVANI_NO_SOLUTION: the dual solution of the constraint, the point a* = t c of
     * the region where the ray along c meets it (the worst case a of the constraint a.x >= b; the origin
     * for KELVANI_NO_SOLUTION), d entries, and vertex_count vertices of the region (row-major, d entries
     * each) with convex weights whose combination is a*: the certificate that no x does better (no x
     * is feasible). NULL and 0 otherwise. */
    double* ray_point;
    int vertex_count;
    double* vertices;
    double* vertex_weights;
    /* KELVANI_UNLIMITED: a direction y with c.y < 0 along which the region never falls below 0, so that
     * x + s y stays feasible for every s >= 0; d entries. NULL otherwise. */
    double* direction;
    /* KELVANI_TIME_LIMIT_REACHED and KELVANI_CANCELLED: the best bounds on the optimal c.x the solve had
     * found, lower <= c.x* <= upper; NaN where none was known (and for every other status). */
    double lower_bound;
    double upper_bound;
} kelvani_result;

/* Solves `problem` with `options` (NULL for the defaults) into `result`, whose earlier contents are
 * overwritten without being released: give a fresh result, or one that kelvani_result_free has
 * released. Returns result->status (KELVANI_ERROR when `result` is NULL). Never throws, never aborts,
 * and reads or writes nothing outside its arguments; safe to call from many threads at once. */
KELVANI_API int kelvani_solve(const kelvani_problem* problem, const kelvani_options* options, kelvani_result* result);

/* Releases what kelvani_solve allocated in `result` and leaves it empty; harmless on an empty result
 * and on NULL. */
KELVANI_API void kelvani_result_free(kelvani_result* result);

/* Writes into weights[0] ... weights[n-1] the cleaned weight vector that the exact solve with region
 * kind `kind` and parameter `alpha` gives n points, rising with the position (the walk derives the same
 * formulas in single precision). Returns 0, or KELVANI_ERROR with the reason in `error` (error_size
 * bytes, cut to fit; `error` may be NULL) when the kind is unknown, alpha lies outside the kind's range
 * or gives no proper region, n < 1, the kind is "general" (its weights are the caller's) or a pointer
 * is NULL. */
KELVANI_API int kelvani_region_weights(const char* kind, double alpha, int n, double* weights, char* error,
                                       int error_size);

/* ---- The region itself ---- */

/* What kelvani_region returns. */
enum KelvaniRegionStatus {
    KELVANI_REGION_BUILT = 0,      /* the result holds the region's vertices and facets */
    /* The region has more vertices than max_vertices: the build stopped, and the result holds the hull
     * of the first max_vertices vertices found (each a vertex of the region; the hull lies inside the
     * region, its facets are not all the region's), or nothing when those few do not span the
     * region. Not a failure: `complete` is 0 and `error` holds the warning. */
    KELVANI_REGION_TOO_LARGE = 1,
    KELVANI_REGION_ERROR = 3       /* the input was refused or the hull failed; error says why */
};

/* A facet of the region: normal . a + h = 0 on it and normal . a + h <= 0 on the whole region. */
typedef struct kelvani_region_facet {
    int vertex_count;
    /* Indices into the region's vertices: for d = 3 a cycle round the facet's boundary,
     * counter-clockwise seen from outside; for d = 2 the edge's two ends, counter-clockwise round the
     * polygon; otherwise ascending. */
    int* vertices;
    double* normal;  /* d entries, unit length, pointing out of the region */
    double h;
} kelvani_region_facet;

/* The region of kelvani_region. The library allocates the arrays; kelvani_region_free releases them. */
typedef struct kelvani_region_result {
    int status;            /* a KelvaniRegionStatus */
    int dimension;         /* d */
    /* The dimension of the region's affine hull: d, or less for data that span fewer dimensions
     * (then the facets are the region's faces of that dimension minus one, inside its affine hull,
     * with normals along it). */
    int affine_dimension;
    int vertex_count;
    double* vertices;      /* vertex_count * d entries, row-major, in lexicographic order */
    int facet_count;
    kelvani_region_facet* facets;
    int oracle_calls;      /* calls of the support oracle the build took */
    /* Empty when the region was built. KELVANI_REGION_TOO_LARGE: a warning that says the limit (given
     * or the default) and how many vertices the partial hull holds. KELVANI_REGION_ERROR: what went
     * wrong. */
    char error[KELVANI_TEXT_SIZE];
    /* 1 when the vertices and facets are the whole region (KELVANI_REGION_BUILT); 0 when they are the
     * hull of the vertices found before the limit (KELVANI_REGION_TOO_LARGE), or nothing (an error). */
    int complete;
} kelvani_region_result;

/* The exact trimmed region of n points of d coordinates (`points`, row-major), with the weights of
 * `kind` and `alpha` (for "general", the caller's n `weights`; NULL otherwise), as vertices and
 * facets: built by the support oracle and the convex hull of the vertices it finds, every facet
 * checked against the whole region (nothing is approximated). `max_vertices` caps the vertices (0: a
 * default of 100000); past it the build stops with KELVANI_REGION_TOO_LARGE. Returns result->status.
 * `result` is overwritten as by kelvani_solve; safe to call from many threads at once. */
KELVANI_API int kelvani_region(int dimension, int point_count, const double* points, const char* kind, double alpha,
                               const double* weights, int max_vertices, kelvani_region_result* result);

/* Releases what kelvani_region allocated and leaves the result empty; harmless on NULL. */
KELVANI_API void kelvani_region_free(kelvani_region_result* result);

/* ---- The file entry with a host's options ---- */

/* SolveSLP_WMTR with the host's options in place of the environment: their method, thread limit, time
 * and memory limits and callbacks (see kelvani_options; keep_facets and keep_corners have no effect,
 * the report and the visualisation files are written as always). NULL options read the environment,
 * as SolveSLP_WMTR does. A bad option ends the run in KELVANI_SOLVE_FAILED with a report that names
 * it. Runs must not overlap in one process. */
KELVANI_API int kelvani_solve_file(char** file_name, char** folder, const kelvani_options* options);

/* ---- A problem file read once: solved, drawn and inspected from the same numbers ---- */

/* A problem read from a problem file by the file entry's own reader: every number a single-precision
 * value, held exactly as a double, and alpha as the single-precision value the file entry solves with
 * (the region's discrete choices, such as ECH's order 1/alpha, follow that value; kelvani_region takes
 * alpha in single precision too, so a picture of problem.region_param is the region solved). The library
 * owns the arrays `problem` points to; kelvani_problem_file_free releases them. */
typedef struct kelvani_problem_file {
    kelvani_problem problem;    /* region_param: alpha widened to double */
    float region_param_single;  /* alpha as read */
    /* Bytes of the region kind's word, which problem.region_kind holds with a terminator after them; a
     * word with a NUL byte in it is longer than strlen(problem.region_kind) says. */
    size_t region_kind_size;
    void* storage;              /* the library's own; NULL when nothing was read */
} kelvani_problem_file;

/* Reads the problem file at `path` as SolveSLP_WMTR reads it, polling the time limit and the cancel
 * callback of `options` and claiming from its memory limit (NULL: none). Returns KELVANI_SOLVED (0)
 * with `problem` filled, or KELVANI_PROBLEM_REJECTED (the file is missing, unreadable, not a regular
 * file, ends early, holds a malformed token, or gives d < 1 or n < 1), KELVANI_OUT_OF_MEMORY,
 * KELVANI_RUN_TIMED_OUT or KELVANI_RUN_CANCELLED, with the reason in `error` (error_size bytes, cut to
 * fit; `error` may be NULL): the file entry's own message, naming the file, the line and the token.
 * `problem` is overwritten (give a fresh one or one released by kelvani_problem_file_free) and left
 * empty on failure. */
KELVANI_API int kelvani_read_problem_file(const char* path, const kelvani_options* options,
                                          kelvani_problem_file* problem, char* error, int error_size);

/* Releases what kelvani_read_problem_file allocated and leaves `problem` empty; harmless on NULL. */
KELVANI_API void kelvani_problem_file_free(kelvani_problem_file* problem);

/* Flags of kelvani_solve_problem_file. */
enum KelvaniFileSolveFlags {
    /* Write the report and, for three-dimensional problems, the visualisation files into the current
     * working folder, exactly as SolveSLP_WMTR writes them, and publish the exported timing variables. */
    KELVANI_WRITE_FILES = 1,
    /* Refuse a region word that names no kind (KELVANI_SOLVE_FAILED), as kelvani_solve does, instead of
     * weighting it like "zonoid" as the file entry does. */
    KELVANI_STRICT_KIND = 2
};

/* Solves a problem read by kelvani_read_problem_file as the file entry solves it, with the method,
 * threads, limits and callbacks of `options` (NULL: the environment's, as SolveSLP_WMTR takes them) and
 * the KelvaniFileSolveFlags in `flags`. Returns the KelvaniReturnCode SolveSLP_WMTR would return for
 * the file; `result` (NULL: not wanted) receives the outcome as kelvani_solve gives it, its facets as
 * options->keep_facets and keep_corners ask. `result` is overwritten as by kelvani_solve. Runs with
 * KELVANI_WRITE_FILES must not overlap in one process. */
KELVANI_API int kelvani_solve_problem_file(const kelvani_problem_file* problem, const kelvani_options* options, int flags,
                                           kelvani_result* result);

/* 1 when `word` names a region kind ("zonoid", "ECH", "ECH*", "geometrical", "manual", "general",
 * matched exactly), 0 otherwise (and for NULL). */
KELVANI_API int kelvani_is_region_kind(const char* word);

#ifdef __cplusplus
}
#endif

#endif /* KELVANI_KELVANI_H */
