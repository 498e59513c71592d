#version 120

// Far trees as upright sheets: the vertex carries the tree's foot or top and
// the packed angle towards the eye (minus 180); the second texture
// coordinate carries the size (scale + 1 at the foot, -scale at the top) and
// the atlas column's edge tells the left from the right corner. The sheets
// are rebuilt only when the camera rests for a frame, so each turns to this
// frame's camera itself and keeps the packed angle for a camera right above.
//
// The sheet's light, cloud shadow and fog change only over tens of metres,
// more than a sheet is wide, so they are worked out at its corners and the
// pixel only takes the atlas picture: light = picture x scale + add.
uniform sampler2D NormalMap;
uniform sampler2D cShadowMap;
uniform float texturescale;
uniform float texscale;
uniform vec3 lpos;
uniform vec3 specularcolor;
uniform float modyf;
uniform float sunpower;
uniform vec3 cam;
uniform vec2 windxy;
uniform vec3 fogcolors;
uniform float fogscale;
uniform float fog2;
varying vec2 uv;
varying float dist;
varying vec3 scale;
varying vec3 add;

// Exponential-squared fog over the distance to the eye.
float fogAmount(float d)
{
    float k = d * fogscale * fog2 * 0.0001;
    return 1.0 - exp(-k * k);
}

void main()
{
    vec2 toEye = cam.xz - gl_Vertex.xz;
    float a = dot(toEye, toEye) > 1e-4 ? atan(toEye.x, toEye.y) : gl_Vertex.w + 180.0;
    float t = gl_MultiTexCoord0.t;
    float size = t > 0.0 ? t - 1.0 : -t;
    float side = fract(gl_MultiTexCoord0.s * 4.0) > 0.5 ? 1.0 : -1.0;
    vec3 across = vec3(cos(a), 0.0, -sin(a));
    vec4 p = vec4(gl_Vertex.xyz + across * side * size * 1.3, 1.0);
    vec3 world = p.xyz;
    uv = vec2(gl_MultiTexCoord0.s, t > 0.0 ? 1.0 : 0.0);
    dist = distance(cam, world);

    vec3 ground = normalize(texture2DLod(NormalMap, world.xz * texscale, 0.0).xzy * 2.0 - 1.0);
    vec3 l = normalize(lpos - world);
    // The sheets' soft light never reaches zero, so the sun's height fades
    // it out at dusk; the ground family's sun power grows at night.
    float facing = (0.6 + 0.4 * max(dot(ground, l), 0.0)) * smoothstep(-0.05, 0.15, l.y);
    float cloud = texture2DLod(cShadowMap, world.xz * 0.00004 * texturescale + windxy, 0.0).r;
    float sheen = pow(max(l.y, 0.0), 8.0) * 0.05;
    float fog = fogAmount(dist);
    scale = vec3(0.3 * modyf + 0.35 * sunpower * facing * mix(1.0, cloud, 0.5)) * (1.0 - fog);
    add = specularcolor * sheen * (1.0 - fog) + fogcolors * fog;

    gl_Position = gl_ModelViewProjectionMatrix * p;
}
