// Library text: four-dimensional simplex noise from the permutation texture (alpha: permuted
// index / 255) and the gradient texture (random 4-vectors). Shaders that include it declare
//   float snoise(vec4 p);
uniform sampler2D permTexture;
uniform sampler2D gradTexture;

const float F4 = 0.309016994375;
const float G4 = 0.138196601125;

// Contribution of the simplex corner at cellPos + offset (lattice units of 1/256), d away.
float simplexCorner(vec4 cellPos, vec4 offset, vec4 d) {
  float a = texture2D(permTexture, cellPos.xy + offset.xy / 256.0).a;
  float b = texture2D(permTexture, cellPos.zw + offset.zw / 256.0).a;
  // The permutation values a, b (k / 255) name the gradient texel k, k = 255 wrapping to
  // texel 0 as the coordinate 1.0 does: read it at its centre, not at k / 255, where which
  // texel comes back depends on the driver's texel addressing.
  vec2 k = mod(floor(vec2(a, b) * 255.0 + 0.5), 255.0);
  vec4 g = texture2D(gradTexture, (k + 0.5) / 256.0) * 4.0 - 1.0;
  float t = 0.6 - dot(d, d);
  if (t < 0.0) return 0.0;
  t *= t;
  return t * t * dot(g, d);
}

float snoise(vec4 p) {
  float s = (p.x + p.y + p.z + p.w) * F4;
  vec4 cell = floor(p + s);
  float t = (cell.x + cell.y + cell.z + cell.w) * G4;
  vec4 d0 = p - (cell - t);
  vec4 cellPos = cell * (1.0 / 256.0) + 1.0 / 512.0;

  // Rank of each component among the four, ties going to the earlier one (x > y > z > w).
  vec4 rank;
  rank.x = float(d0.x >= d0.y) + float(d0.x >= d0.z) + float(d0.x >= d0.w);
  rank.y = float(d0.y > d0.x) + float(d0.y >= d0.z) + float(d0.y >= d0.w);
  rank.z = float(d0.z > d0.x) + float(d0.z > d0.y) + float(d0.z >= d0.w);
  rank.w = float(d0.w > d0.x) + float(d0.w > d0.y) + float(d0.w > d0.z);
  vec4 o1 = step(3.0, rank);
  vec4 o2 = step(2.0, rank);
  vec4 o3 = step(1.0, rank);

  vec4 d1 = d0 - o1 + G4;
  vec4 d2 = d0 - o2 + 2.0 * G4;
  vec4 d3 = d0 - o3 + 3.0 * G4;
  vec4 d4 = d0 - 1.0 + 4.0 * G4;
  float n = simplexCorner(cellPos, vec4(0.0), d0) + simplexCorner(cellPos, o1, d1) +
            simplexCorner(cellPos, o2, d2) + simplexCorner(cellPos, o3, d3) +
            simplexCorner(cellPos, vec4(1.0), d4);
  return 27.0 * n;
}
