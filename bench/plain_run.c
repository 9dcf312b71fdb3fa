/* The largest run the rules allow (the default conditions with 20 hours a
 * day for 1000 days, seed 5489) played the plain way: one spin at a time,
 * MT19937 one output at a time, every rule in its order, in C at -O2. It is
 * the yardstick that the whole `pachisim run` of the same run is timed
 * against, and prints the six figures, which the benchmark checks against
 * the engine's before it times anything. Usage: plain_run [SEED]. */
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

/* Plays a fixed 1000-day run and prints six integers on one line. The generator functions share mt
   and mti, so main has to call seed before the first draw; an unseeded, all-zero state would yield
   only zeros. Each spin takes exactly one output through lottery, and the drawn number settles
   both the payout and the next mode. A day reduces to its final and lowest ball balance, from
   which its investment and net gain are worked out after the last spin. */
enum { N = 624, M = 397 };
static uint32_t mt[N];
static int mti = N + 1;

static void seed(uint32_t s) {
    mt[0] = s;
    /* Leaves mti at N, so the first draw after seeding regenerates the whole block. */
    for (mti = 1; mti < N; ++mti) mt[mti] = 1812433253u * (mt[mti - 1] ^ (mt[mti - 1] >> 30)) + (uint32_t)mti;
}

static uint32_t next_output(void) {
    static const uint32_t mag01[2] = {0u, 0x9908b0dfu};
    uint32_t y;
    if (mti >= N) {
        int k;
        for (k = 0; k < N - M; ++k) {
            y = (mt[k] & 0x80000000u) | (mt[k + 1] & 0x7fffffffu);
            mt[k] = mt[k + M] ^ (y >> 1) ^ mag01[y & 1u];
        }
        /* From k = 227 on, k + M would pass the end, so the index wraps to words already renewed
           in this pass; the ascending order matters. */
        for (; k < N - 1; ++k) {
            y = (mt[k] & 0x80000000u) | (mt[k + 1] & 0x7fffffffu);
            mt[k] = mt[k + (M - N)] ^ (y >> 1) ^ mag01[y & 1u];
        }
        y = (mt[N - 1] & 0x80000000u) | (mt[0] & 0x7fffffffu);
        mt[N - 1] = mt[M - 1] ^ (y >> 1) ^ mag01[y & 1u];
        mti = 0;
    }
    y = mt[mti++];
    y ^= y >> 11;
    y ^= (y << 7) & 0x9d2c5680u;
    y ^= (y << 15) & 0xefc60000u;
    y ^= y >> 18;
    return y;
}

/* Gives 1 to 12850 for odds 128.5 and 1 to 1285 for 12.85, so the numbers 1 to 100 come up once in
   `odds` draws. Regrouping the product could change its rounding. */
static int lottery(double odds) {
    const double u = (double)next_output() * (1.0 / 4294967296.0);
    return (int)(floor((u * odds) * 100.0) + 1.0);
}

enum { NORMAL, CHANGE, SHORTENING };

/* Clamps first because converting an out-of-range double to int32_t is undefined. */
static int32_t truncated(double v) {
    if (isnan(v)) return 0;
    if (v >= 2147483648.0) return INT32_MAX;
    if (v <= -2147483649.0) return INT32_MIN;
    return (int32_t)v;
}

int main(int argc, char** argv) {
    const double exchangeRate = 3.0, spinRate = 20.0, ballsPerRound = 71.0, supportDelta = 0;
    const double playHours = 20, savedBalls = 2500;
    const int carryOver = 1, days = 1000;
    const double budget = 250 * playHours;
    double longest = 0, firstHits = 0, payoutTotal = 0, bestWin = 0, maxInvestment = 0;
    double sumInvestment = 0, sumNet = 0;
    seed(argc > 1 ? (uint32_t)strtoul(argv[1], NULL, 10) : 5489u);
    for (int day = 0; day < days; ++day) {
        int mode = NORMAL;
        double daySpins = 0, pcSpins = 0, tsSpins = 0, balance = 0, lowest = 0, chain = 0;
        for (;;) {
            if (mode == NORMAL) {
                /* The 5000-spin budget is tested only in NORMAL, so a chain under way runs past
                   it. */
                if (!(daySpins < budget)) break;
            } else {
                const int limit = mode == CHANGE ? pcSpins >= 10000 : tsSpins >= 40;
                if (limit) {
                    if (chain > longest) longest = chain;
                    if (mode == CHANGE) {
                        tsSpins = 0;
                        mode = SHORTENING;
                    } else {
                        chain = 0;
                        mode = NORMAL;
                    }
                    /* Goes round again without drawing, so the new mode's own limit or the budget
                       is checked before the next spin. */
                    continue;
                }
                if (carryOver == 0 && daySpins > budget) break;
            }
            int number;
            if (mode == NORMAL) {
                balance -= 250 / spinRate;
                daySpins += 1;
                if (balance < lowest) lowest = balance;
                number = lottery(128.5);
                if (number >= 1 && number <= 100) firstHits += 1;
            } else {
                if (mode == CHANGE) pcSpins += 1; else tsSpins += 1;
                daySpins += 1;
                balance += supportDelta;
                payoutTotal += supportDelta;
                number = lottery(mode == CHANGE ? 12.85 : 128.5);
            }
            if (number >= 1 && number <= 100) {
                /* For example, number 12 pays 71 * 15 = 1065 balls and number 13 pays 497; 51 to
                   65 pay nothing yet still extend the chain and enter CHANGE. */
                const int rounds = number <= 12 ? 15 : number <= 50 ? 7 : number <= 65 ? 0 : 7;
                const double payout = ballsPerRound * rounds;
                balance += payout;
                payoutTotal += payout;
                chain += 1;
                if (chain > longest) longest = chain;
                if (number <= 65) {
                    pcSpins = 0;
                    mode = CHANGE;
                } else {
                    tsSpins = 0;
                    mode = SHORTENING;
                }
            }
        }
        const double shortfall = -lowest;
        double investment;
        if (shortfall > savedBalls) {
            /* A shortfall of 3000 gives 500 / 125 = 4 units, plus one: 2500 * 3 + 5 * 500 = 10000.
               An exact multiple still adds the extra unit. */
            const int32_t units = (int32_t)((shortfall - savedBalls) / 125);
            investment = savedBalls * exchangeRate + (double)((units + 1) * 500);
        } else {
            investment = shortfall * exchangeRate;
        }
        const double net = (balance - lowest) * exchangeRate - investment;
        if (net > bestWin) bestWin = net;
        if (investment > maxInvestment) maxInvestment = investment;
        sumInvestment += investment;
        sumNet += net;
    }
    /* The order and spacing must match the string program_bench.cpp builds, which is compared
       exactly. */
    printf("%d %d %d %d %d %d\n", truncated(longest), firstHits == 0 ? 0 : truncated(payoutTotal / firstHits),
           truncated(bestWin), truncated(sumInvestment / days), truncated(maxInvestment), truncated(sumNet / days));
    return 0;
}
