-- Constants that are not exact as singles: narrowed to floats, each one rounds
-- (1e300 beyond the float range becomes an infinity), as the float build's own
-- compiler stores them.
local tenth, third, big, tiny = 0.1, 1 / 3, 1e300, 1e-50
local function near(a, b) return math.abs(a - b) <= 1e-6 * math.max(1, math.abs(b)) end
print(near(tenth * 10, 1), near(third * 3, 1), big > 1e30, tiny < 1e-30)
print(string.format("%.5g %.5g", 3.14159265358979, 2.718281828459045))
print(math.floor(123456.789), math.floor(0.7 * 100 + 0.5))
