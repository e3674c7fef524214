/* The problem of examples/simplex-3d.txt, solved in memory: the corners of the unit simplex, the
 * zonoid region with alpha = 0.3; minimise x1 + 0.5 x2 + 0.25 x3 subject to a.x >= 10 on the region. */
#include <stdio.h>

#include <kelvani/kelvani.h>

int main(void) {
    const double points[] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1}; /* 4 points, row by row */
    const double c[] = {1.0, 0.5, 0.25};

    kelvani_problem problem = {0};
    problem.dimension = 3;
    problem.objective = c;
    problem.rhs = 10.0;
    problem.region_kind = "zonoid";
    problem.region_param = 0.3;
    problem.point_count = 4;
    problem.points = points;

    kelvani_result result;
    switch (kelvani_solve(&problem, NULL, &result)) {
        case KELVANI_OPTIMAL:
            printf("optimal: x = (%g, %g, %g), c.x = %g\n", result.x[0], result.x[1], result.x[2],
                   result.objective_value);
            break;
        case KELVANI_ERROR: fprintf(stderr, "error: %s\n", result.error); break;
        default: printf("%s\n", result.status == KELVANI_UNLIMITED ? "unlimited" : "no solution");
    }
    kelvani_result_free(&result);
    return result.status == KELVANI_ERROR;
}
