#version 120

// Depth of field with a bokeh ring, for the far distance only. The lens is
// focused on the nearest thing in the middle of the view (the helicopter in
// the chase and orbit views, the panel in the cockpit): everything from the
// lens out to several times that distance, and never less than 300 m, stays
// sharp; beyond it the ring opens with the square of the thin lens's 1 - d / z
// towards its widest, reached only at the horizon. A pixel where no depth was
// written (the far plane: the cockpit view clears the depth before it draws
// the cockpit, so the world seen through the glass has none) keeps its own
// colour.
uniform sampler2D btexture;
uniform sampler2D dtexture;
uniform vec2 texel;
uniform float focalLength;
uniform float fstop;
varying float sharpTo;  // from bokeh.vert

// The main view's clip planes: window depth back to metres.
const float kNear = 0.05;
const float kFar = 200000.0;

float Metres(vec2 uv)
{
    float d = texture2D(dtexture, uv).r;
    return kNear * kFar / (kFar - d * (kFar - kNear));
}

void main()
{
    vec2 uv = gl_TexCoord[0].st;
    vec4 here = texture2D(btexture, uv);
    float z = texture2D(dtexture, uv).r < 1.0 ? Metres(uv) : 0.0;
    float open = clamp(1.0 - sharpTo / z, 0.0, 1.0);
    // The widest ring in pixels: the lens's focal length over its f-stop.
    float coc = open * open * 2.0 * focalLength / fstop;
    if (coc < 0.25) {
        gl_FragColor = here;
        return;
    }
    vec4 sum = here;
    float weight = 1.0;
    for (int i = 0; i < 8; ++i) {
        float a = float(i) * 0.7853982;
        // Every other tap on a ring half as wide: a disc, not a ring's ghosts.
        float r = mod(float(i), 2.0) < 0.5 ? coc : 0.5 * coc;
        vec4 c = texture2D(btexture, uv + vec2(cos(a), sin(a)) * texel * r);
        float w = 1.0 + dot(c.rgb, vec3(0.3, 0.59, 0.11)) * 2.0;
        sum += c * w;
        weight += w;
    }
    gl_FragColor = sum / weight;
}
